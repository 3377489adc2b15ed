/*
 * Swallows every right-button press, release and double click, and every context-menu event,
 * through one filter on the application object. installOnce keeps a single instance, parented to
 * the application.
 */
#include "RightClickFilter.h"

#include <QApplication>
#include <QMouseEvent>

namespace examora::ui {

void RightClickFilter::installOnce() {
    static RightClickFilter* filter = nullptr;
    if (filter) return;
    filter = new RightClickFilter(qApp);
    qApp->installEventFilter(filter);
}

bool RightClickFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
            break;
        case QEvent::ContextMenu:
            return true;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace examora::ui
