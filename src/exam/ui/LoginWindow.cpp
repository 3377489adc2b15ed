/*
 * Shows the full-screen login page: a stretched background, a card with a heading, an
 * admission-number field and login and exit buttons, all placed by hand around the screen's
 * vertical centre line. The login button, or Enter in the field, shows the candidate card given by
 * setCandidateCard, if any; the exit button closes this window. Positions are recomputed on every
 * show and resize.
 */
#include "LoginWindow.h"

#include "CandidateCard.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ui/PictureButton.h"
#include "base/ui/WindowChrome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace examora::ui {

// The x of the screen's vertical centre line in window coordinates: a 1920-wide screen gives 960;
// with no screen the window's own middle is used.
int screenAxisX(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return window->width() / 2;
    // The windows are maximised: their left edge is the screen's.
    return screen->geometry().width() / 2;
}

void showMaximisedOnScreen(QWidget* window) {
    // The available geometry (the screen minus areas such as a taskbar) is set before maximising,
    // then the window is raised and given focus.
    if (const QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    window->raise();
    window->activateWindow();
}

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFrm_PeopleMachineLogin"));
    setWindowTitle(QStringLiteral("卫生专业技术资格考试"));
    const QString images = base::appPath(base::appFolder(), QStringLiteral("images")) + QLatin1Char('/');
    m_background = QPixmap(images + QStringLiteral("exam_login_bg.jpg"));

    m_cardPicture = picture(this, QStringLiteral("Image2"), images + QStringLiteral("exam_login_card.png"));
    m_headerPicture = picture(this, QStringLiteral("Image3"), images + QStringLiteral("exam_login_header.png"));
    m_tipPicture = picture(this, QStringLiteral("Image4"), images + QStringLiteral("exam_login_tip.png"));

    m_heading = new QLabel(QStringLiteral("卫生专业技术资格考试"), this);
    m_heading->setObjectName(QStringLiteral("Label1"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->resize(380, 110);
    m_heading->setStyleSheet(QStringLiteral("color:white; font-size:32px; font-weight:bold;"));

    m_admissionLabel = new QLabel(QStringLiteral("准考证号："), this);
    m_admissionLabel->setObjectName(QStringLiteral("Label2"));
    m_admissionLabel->resize(77, 32);
    m_admissionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_admissionLabel->setStyleSheet(QStringLiteral("color:#1d3f66; font-size:15px;"));

    m_admissionNumber = new QLineEdit(QStringLiteral("00000000001"), this);
    m_admissionNumber->setObjectName(QStringLiteral("Edit1"));
    m_admissionNumber->resize(206, 32);
    m_admissionNumber->setStyleSheet(
        QStringLiteral("QLineEdit{background:white; border:1px solid #9fb3c8; border-radius:3px;"
                       " padding:0 6px; font-size:15px; color:#1d3f66;}"
                       "QLineEdit:focus{border-color:#1d73c9;}"));

    // The buttons show pictures only, so the caption is kept as the accessible name.
    auto button = [&](const QString& name, const QString& stem, const QString& caption) {
        auto* b = PictureButton::fromStem(name, images + stem, this);
        b->resize(100, 36);
        b->setAccessibleName(caption);
        return b;
    };
    m_loginButton = button(QStringLiteral("RzBitBtn1"), QStringLiteral("exam_btn_login"), QStringLiteral("登录考场"));
    m_exitButton = button(QStringLiteral("RzBitBtn2"), QStringLiteral("exam_btn_exit"), QStringLiteral("退出考场"));
    connect(m_loginButton, &PictureButton::clicked, this, &LoginWindow::enterExamRoom);
    connect(m_exitButton, &PictureButton::clicked, this, &QWidget::close);
    connect(m_admissionNumber, &QLineEdit::returnPressed, this, &LoginWindow::enterExamRoom);
}

void LoginWindow::setCandidateCard(CandidateCard* card) { m_card = card; }

void LoginWindow::showLogin() { showMaximisedOnScreen(this); }

void LoginWindow::enterExamRoom() {
    // Without a card set nothing happens.
    if (m_card) m_card->showCard();
}

void LoginWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeControls();
}

void LoginWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void LoginWindow::placeControls() {
    const int x = screenAxisX(this);
    // The card sits two fifths of the way down the free height, but never above y = 40: a 900-high
    // window with a 400-high card gives t = 500 * 2 / 5 = 200.
    const int t = std::max(40, (height() - m_cardPicture->height()) * 2 / 5);
    m_cardPicture->move(x - 380, t);
    m_headerPicture->move(x - 379, t + 1);
    m_heading->move(x - 190, t + 1);
    // The label's 77 pixels end at the centre line where the field begins: with the line at 960
    // the label spans 883 to 960. The exit button sits 6 pixels right of the 100-wide login
    // button.
    m_admissionLabel->move(x - 77, t + 178);
    m_admissionNumber->move(x, t + 178);
    m_loginButton->move(x, t + 228);
    m_exitButton->move(x + 106, t + 228);
    m_tipPicture->move(x + 10, t + 282);
}

void LoginWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), m_background);
}

}  // namespace examora::ui
