/*
 * Shows the program's own frameless message box, or passes the kind and text to a test hook
 * instead. runBox builds a new MessageBoxWindow for each call and runs it modally; showInfo and
 * askOkCancel wrap it so that a failure other than LogError is logged rather than thrown. The
 * window lays out its bands, caption, icon and buttons in the constructor, and applyKind sets the
 * text, icons and buttons for the kind. showEvent and done fade the opacity in and out, and
 * QDialog::done runs only when the fade-out ends.
 */
#include "MessageBox.h"

#include "PictureButton.h"
#include "WindowChrome.h"
#include "WindowFrame.h"
#include "base/AppFolder.h"
#include "base/AppValues.h"
#include "base/ErrorTrace.h"
#include "base/Log.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

namespace examora::ui {

namespace {

// Shared by runBox and showSystemMessage; setMessageHook replaces it.
MessageHook& hook() {
    static MessageHook h;
    return h;
}

// The log line of a box that could not be shown; a failure of the log itself reaches the caller.
void logFailure(const std::exception& e, const char* call) {
    // The line holds the exception's text in brackets, the failed call's name in quotes and the
    // exception's class; writeLog is not caught here, so its own failure reaches the caller.
    base::writeLog(QStringLiteral("  ---->  [") + base::exceptionText(e) + QStringLiteral("] \"") +
                   QString::fromUtf8(call) + QStringLiteral("\" ----> 错误单元： [") + base::exceptionClass(e) +
                   QLatin1Char(']'));
}

int runBox(MessageKind kind, const QString& text, QWidget* owner = nullptr) {
    // The hook's answer is returned as it is, without checking that it is 1 or 2.
    if (hook()) return hook()(kind, text);
    // Without an owner the box stands on its own, like the program's ordinary messages.
    auto* box = new MessageBoxWindow(kind, text, owner);
    // exec takes the result before the dialog deletes itself, so each call's box is freed once the
    // call returns.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box->exec();
}

QString folder() { return base::appFolder(); }

}  // namespace

void setMessageHook(MessageHook h) { hook() = std::move(h); }

void showInfo(const QString& text) { showInfo(text, nullptr); }

void showInfo(const QString& text, QWidget* owner) {
    try {
        runBox(MessageKind::Info, text, owner);
    } catch (const base::LogError&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(e, "InfoDlg调用错误");
    }
}

int askOkCancel(const QString& text) { return askOkCancel(text, nullptr); }

int askOkCancel(const QString& text, QWidget* owner) {
    try {
        return runBox(MessageKind::OkCancel, text, owner);
    } catch (const base::LogError&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(e, "OKCancelDlg调用错误");
    }
    // Reached only after a logged failure, so a box that could not be shown answers Cancel.
    return kAnswerCancel;
}

void showSystemMessage(QWidget* owner, const QString& text, const QString& caption) {
    // The hook receives the System kind, and its answer is ignored.
    if (hook()) {
        hook()(MessageKind::System, text);
        return;
    }
    QMessageBox::information(owner, caption, text, QMessageBox::Ok);
}

// ---- the box window ---------------------------------------------------------------------------------------

MessageBoxWindow::MessageBoxWindow(MessageKind kind, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_kind(kind),
      m_viewCaption(text),
      m_kindIcon(new QLabel(this)),
      m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("TFrmMessageBox"));
    // The tag holds the kind's number: 0 for Info, 3 for OkCancel.
    setProperty("tag", static_cast<int>(kind));
    // All geometry below is absolute within this fixed 477 by 292 size: the caption band takes y 0
    // to 33, the body 33 to 194 and the button band 194 to 292.
    setFixedSize(477, 292);
    setWindowTitle(kind == MessageKind::OkCancel ? QStringLiteral("确认") : QStringLiteral("提示"));
    setFont(tahoma(19));

    const QString images = base::appPath(folder(), QStringLiteral("images"));
    auto picture = [&](const QString& name) { return QPixmap(images + QLatin1Char('/') + name); };

    // The caption band: the program's picture over a blue that shows where the picture does not load.
    auto* frame = new WindowFrame(this);
    TitleBar* captionBand = frame->addTitleBar(QStringLiteral("rbg1"), 33);
    m_captionBand = captionBand;
    captionBand->setGeometry(0, 0, 477, 33);
    captionBand->setPicture(images + QStringLiteral("/msg_caption.png"));
    captionBand->setStyleSheet(QStringLiteral("#rbg1{background:#1f5f9f;}"));

    auto* bodyBand = new QLabel(this);
    bodyBand->setObjectName(QStringLiteral("rbg2"));
    bodyBand->setGeometry(0, 33, 477, 161);
    bodyBand->setScaledContents(true);
    bodyBand->setPixmap(picture(QStringLiteral("msg_body.png")));
    bodyBand->setStyleSheet(QStringLiteral("background:#f4f7fb;"));

    // Black down to the hot-light blue, as the button band of the system's own look.
    auto* buttonBand = new QLabel(this);
    buttonBand->setObjectName(QStringLiteral("rbg3"));
    buttonBand->setGeometry(0, 194, 477, 98);
    buttonBand->setScaledContents(true);
    const QPixmap band = picture(QStringLiteral("msg_band.png"));
    // Only the button band has a drawn fallback: without its picture, the gradient stands in.
    if (band.isNull())
        buttonBand->setStyleSheet(
            QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #000000,stop:1 #0066cc);"));
    else
        buttonBand->setPixmap(band);

    m_captionLogo = new QLabel(captionBand);
    m_captionLogo->setObjectName(QStringLiteral("imgCapLogo"));
    m_captionLogo->setGeometry(0, 0, 33, 33);
    m_captionLogo->setAlignment(Qt::AlignCenter);

    // The caption text starts at x 45, to the right of the 33 px logo.
    m_caption = captionBand->addCaption(QStringLiteral("lblCaption"), QString(), {45, 0, 300, 33});
    m_caption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_caption->setStyleSheet(QStringLiteral("color:white; font-weight:bold;"));

    m_closeButton =
        PictureButton::fromStem(QStringLiteral("imgClose"), images + QStringLiteral("/msg_close"), captionBand);
    m_closeButton->resize(27, 22);
    m_closeButton->setPressShift(true);
    captionBand->setButtonTop(5);
    frame->addButton(WindowFrame::Button::Close, m_closeButton, 4);
    // The close button takes the same path as Cancel, so it also fades out and answers 2.
    frame->setCloseAction([this] { done(kAnswerCancel); });

    m_kindIcon->setObjectName(QStringLiteral("imgWorkCap"));
    m_kindIcon->setGeometry(19, 93, 64, 64);
    m_kindIcon->setScaledContents(true);

    m_text->setObjectName(QStringLiteral("lblText"));
    // The text starts right of the icon (19 + 64 = 83) and runs down to y 237, past the top of the
    // buttons at y 222; the buttons are raised above it.
    m_text->setGeometry(97, 33, 375, 204);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color:black;"));
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Each entry names the member to fill, the object name and the picture stem, so the loop
    // builds all three buttons the same way and stores each one through its member pointer.
    const struct {
        PictureButton* MessageBoxWindow::*button;
        const char* name;
        const char* stem;
    } buttons[] = {{&MessageBoxWindow::m_yesButton, "imgYes", "msg_yes"},
                   {&MessageBoxWindow::m_cancelButton, "imgCancel", "msg_cancel"},
                   {&MessageBoxWindow::m_noButton, "imgNo", "msg_no"}};
    for (const auto& b : buttons) {
        auto* button = PictureButton::fromStem(QString::fromLatin1(b.name),
                                               images + QLatin1Char('/') + QString::fromLatin1(b.stem), this);
        button->resize(120, 35);
        button->setPressShift(true);
        button->raise();
        this->*b.button = button;
    }
    // The backgrounds were made after the parts in front of them.
    buttonBand->lower();
    bodyBand->lower();
    captionBand->lower();

    // The yes button answers m_yesReturn, which applyKind sets to kAnswerOk; Enter in
    // keyPressEvent answers the same value.
    connect(m_yesButton, &PictureButton::clicked, this, [this] { done(m_yesReturn); });
    connect(m_cancelButton, &PictureButton::clicked, this, [this] { done(kAnswerCancel); });
    m_noButton->hide();
    applyKind();
}

void MessageBoxWindow::applyKind() {
    m_text->setText(m_viewCaption);
    const QString images = base::appPath(folder(), QStringLiteral("Images"));
    const bool ask = m_kind == MessageKind::OkCancel;
    m_yesReturn = kAnswerOk;
    m_cancelButton->setVisible(ask);
    m_noButton->hide();
    const QString stem = images + (ask ? QStringLiteral("/MQuestion") : QStringLiteral("/MInfo"));
    // A small icon that fails to load leaves the large one out too.
    const QIcon small(stem + QStringLiteral(".ico"));
    const QPixmap smallPicture = small.pixmap(32, 32);
    // The large icon is loaded only when the small one loads, which the comment above requires.
    if (!smallPicture.isNull()) {
        m_captionLogo->setPixmap(smallPicture);
        m_kindIcon->setPixmap(QPixmap(stem + QStringLiteral(".png")));
    }
    // Asking, the two 120 px buttons sit at x 200 and x 330 with a 10 px gap; alone, OK takes the
    // right-hand place at x 330.
    if (ask) {
        m_yesButton->move(200, 222);
        m_cancelButton->move(330, 222);
    } else {
        m_yesButton->move(330, 222);
    }
    m_caption->setText(ask ? QStringLiteral("确认") : QStringLiteral("提示"));
}

void MessageBoxWindow::showEvent(QShowEvent* event) {
    // The box is centred before it appears, and each show starts the fade from opacity 0.
    centreOnScreen(this, ScreenArea::WholeScreen);
    QDialog::showEvent(event);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // m_fade is a QPointer, so after the animation deletes itself it reads null, and done does not
    // stop a deleted object.
    m_fade = fade;
}

void MessageBoxWindow::done(int result) {
    // Makes done run once: a second click, Enter, Escape or close during the fade-out is ignored.
    if (m_closing) return;
    m_closing = true;
    // Stops the fade-in so that two animations do not drive the opacity at once; the fade-out
    // starts from the current value, for example 0.4 when the box is closed 120 ms into the 300 ms
    // fade-in.
    if (m_fade) m_fade->stop();
    setResult(result);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    // Calls the base QDialog::done directly, because this override would return at m_closing; exec
    // therefore returns only when the fade-out has finished.
    connect(fade, &QPropertyAnimation::finished, this, [this, result] { QDialog::done(result); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MessageBoxWindow::keyPressEvent(QKeyEvent* event) {
    // Both Return keys act as the yes button; other keys reach QDialog, where Escape calls reject
    // and so done(kAnswerCancel).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(m_yesReturn);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace examora::ui
