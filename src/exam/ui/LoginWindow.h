#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace examora::ui {

class PictureButton;

class CandidateCard;

// The exam login window (TFrm_PeopleMachineLogin): full screen, without border, an admission-number field
// that is neither checked nor kept, "登录考场" (the candidate card) and "退出考场" (hides the window). Created
// once at start-up; the main window's mock-exam entry shows it without waiting for it.
class LoginWindow final : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

    void setCandidateCard(CandidateCard* card);
    // Shows the window maximised and in front.
    void showLogin();

    // Opens the candidate card.
    void enterExamRoom();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The controls centred on half the screen's width.
    void placeControls();

    QPixmap m_background;
    QPointer<CandidateCard> m_card;
    QLabel* m_heading;
    QLabel* m_admissionLabel;
    QLineEdit* m_admissionNumber;
    PictureButton* m_loginButton;
    PictureButton* m_exitButton;
    QLabel* m_cardPicture;
    QLabel* m_headerPicture;
    QLabel* m_tipPicture;
};

// Shows a window maximised; sized to the screen first, for window managers that do not maximise.
void showMaximisedOnScreen(QWidget* window);

// Half the width of the screen a window is on (integer division): the axis the exam's entry windows centre on.
int screenAxisX(const QWidget* window);

}  // namespace examora::ui
