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
}

namespace examora::exam::ui {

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

    TitleLevel titleLevel() const;
    void setTitleLevel(TitleLevel title);
    // The exam window of the last start, while it is open.
    ExamWindow* examWindow() const;

    void speedButton1Click() { close(); }
    // The start: closes the login window and the card, opens a new exam window and tells the candidate how
    // the paper is made up.
    void speedButton2Click();

signals:
    void examStarted(examora::exam::ui::ExamWindow* window);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // FormShow: the controls centred on half the screen's width.
    void placeControls();

    Database& m_db;
    QPixmap m_background;
    QPointer<LoginWindow> m_login;
    QPointer<ScoreWindow> m_score;
    QPointer<ExamWindow> m_exam;
    QLabel* m_image4;
    QLabel* m_image2;
    QLabel* m_image3;
    QLabel* m_label12;
    QList<QLabel*> m_labels;
    QGroupBox* m_rzRadioGroup1;
    QButtonGroup* m_titles;
    examora::ui::PictureButton* m_speedButton1;
    examora::ui::PictureButton* m_speedButton2;
};

}  // namespace examora::exam::ui
