#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace examora::ui {
class PictureButton;
}

namespace examora::exam::ui {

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

    void rzBitBtn1Click();
    void rzBitBtn2Click() { close(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // FormShow: the controls centred on half the screen's width.
    void placeControls();

    QPixmap m_background;
    QPointer<CandidateCard> m_card;
    QLabel* m_label1;
    QLabel* m_label2;
    QLineEdit* m_edit1;
    examora::ui::PictureButton* m_btnLogin;
    examora::ui::PictureButton* m_btnExit;
    QLabel* m_image2;
    QLabel* m_image3;
    QLabel* m_image4;
};

// Shows a window maximised; sized to the screen first, for window managers that do not maximise.
void showMaximisedOnScreen(QWidget* window);

// Half the width of the screen a window is on (integer division): the axis the exam's entry windows centre on.
int screenAxisX(const QWidget* window);

}  // namespace examora::exam::ui
