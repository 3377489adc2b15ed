#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QPropertyAnimation;

namespace examora::ui {

class PictureButton;

// The kinds of question the program puts to the user. Info and OkCancel are the program's own box (the
// values are the box's kind tag); System is the plain system message dialog used in a few places.
enum class MessageKind { Info = 0, OkCancel = 3, System = 100 };

// Message results of the program's own box.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;

// Tests answer every message without showing anything: the hook receives the kind and the text and returns
// the answer (1 OK, 2 Cancel). An exception thrown by the hook counts as a failure to show the box.
// An empty hook restores the real boxes.
using MessageHook = std::function<int(MessageKind kind, const QString& text)>;
void setMessageHook(MessageHook hook);

// A message with one OK button, in the program's own box; returns when the box is closed. A failure to
// show the box is written to the log instead of reaching the user.
void showInfo(const QString& text);
// The same box owned by `owner` (when not null): it stays in front of that window, also one that fills the
// screen, and is centred as every box.
void showInfo(const QString& text, QWidget* owner);
// A question with OK and Cancel: 1 for OK (the OK button or Enter), 2 for Cancel, the close button or a
// failure to show the box.
int askOkCancel(const QString& text);
// The same question owned by `owner` (when not null), in front of that window.
int askOkCancel(const QString& text, QWidget* owner);
// The plain system message dialog with a single OK button, owned by `owner`.
void showSystemMessage(QWidget* owner, const QString& text, const QString& caption);

// The program's own message box window; created per call, it fades in and out and frees itself.
class MessageBoxWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 300;

    MessageBoxWindow(MessageKind kind, const QString& text, QWidget* parent = nullptr);

    QString viewCaption() const { return m_viewCaption; }
    int yesReturn() const { return m_yesReturn; }
    void done(int result) override;
    void reject() override { done(kAnswerCancel); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyKind();

    MessageKind m_kind;
    QString m_viewCaption;
    int m_yesReturn = kAnswerOk;
    QWidget* m_captionBand = nullptr;
    QLabel* m_captionLogo = nullptr;
    QLabel* m_caption = nullptr;
    PictureButton* m_closeButton = nullptr;
    QLabel* m_kindIcon;
    QLabel* m_text;
    PictureButton* m_yesButton = nullptr;
    PictureButton* m_cancelButton = nullptr;
    PictureButton* m_noButton = nullptr;
    QPointer<QPropertyAnimation> m_fade;  // deletes itself when it stops
    bool m_closing = false;
};

}  // namespace examora::ui
