#pragma once

#include "exam/ExamTypes.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QButtonGroup;
class QGroupBox;
class QLabel;

namespace examora {
class Database;
}
namespace examora::ui {

class PictureButton;

class ExamWindow;
class LoginWindow;
class ScoreWindow;

// The candidate card (TFrm_PeopleMachineType): the candidate's fixed particulars, the choice of the title
// level ("选择职称"), back and start. Created once at start-up; the title chosen last stays chosen for the
// rest of the run.
class CandidateCard final : public QDialog {
    Q_OBJECT
public:
    explicit CandidateCard(Database& db, QWidget* parent = nullptr);

    void setLoginWindow(LoginWindow* login);
    void setScoreWindow(ScoreWindow* score);

    // Shows the card maximised, modal for the whole program, without blocking the caller.
    void showCard();

    exam::TitleLevel titleLevel() const;
    void setTitleLevel(exam::TitleLevel title);
    // The exam window of the last start, while it is open.
    ExamWindow* examWindow() const;

    // The start: closes the login window and the card, opens a new exam window and tells the candidate how
    // the paper is made up.
    void startExam();

signals:
    void examStarted(examora::ui::ExamWindow* window);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The controls centred on half the screen's width.
    void placeControls();

    Database& m_db;
    QPixmap m_background;
    QPointer<LoginWindow> m_login;
    QPointer<ScoreWindow> m_score;
    QPointer<ExamWindow> m_exam;
    QLabel* m_panel;
    QLabel* m_photo;
    QLabel* m_nameplate;
    QLabel* m_heading;
    QList<QLabel*> m_labels;
    QGroupBox* m_titleGroup;
    QButtonGroup* m_titles;
    PictureButton* m_backButton;
    PictureButton* m_startButton;
};

}  // namespace examora::ui
