#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace examora::ui {

// The keyboard of one window: every key pressed in it (in the page view, whose engine widget would otherwise
// take arrows and Space for itself, on the sheet or on a button) goes first to `handler`, which returns true for
// the keys it has carried out. Keys meant for a dialog in front of the window are left alone.
class WindowKeys final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QKeyEvent* event)>;
    WindowKeys(QWidget* window, Handler handler);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
};

}  // namespace examora::ui
