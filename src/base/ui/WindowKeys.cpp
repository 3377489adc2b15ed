/*
 * Catches key presses for one window through an application-wide event filter, so a key reaches
 * the handler before whichever widget in the window has focus.
 */
#include "WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>

namespace examora::ui {

WindowKeys::WindowKeys(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler)) {
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys() {
    if (qApp) qApp->removeEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window) return false;
    // While another modal widget is active, keys still addressed to this window are left alone.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window) return false;
    return m_handler(static_cast<QKeyEvent*>(event));
}

}  // namespace examora::ui
