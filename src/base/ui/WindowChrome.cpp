/*
 * Helpers for frameless windows. WindowDrag filters events on the bars it is given and moves its
 * window, handing the move to the system when startSystemMove succeeds and otherwise following the
 * mouse by a stored offset. The free functions centre a window on a screen or over another window,
 * build a picture label and make the program's Tahoma font.
 */
#include "WindowChrome.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace examora::ui {

WindowDrag::WindowDrag(QWidget* window) : QObject(window), m_window(window) {}

void WindowDrag::addBar(QWidget* bar) { bar->installEventFilter(this); }

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // Any button drags, the left one as the right or the middle one.
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::NoButton) break;
            if (m_following) return true;  // a second button while dragging changes nothing
            QWindow* handle = m_window->windowHandle();
            // When the system takes the move, m_following stays false, later moves pass through,
            // and the stored offset goes unread.
            m_following = !(handle && handle->startSystemMove());
            m_offset = me->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (m_following && me->buttons() != Qt::NoButton && !m_window->isMaximized())
                m_window->move(me->globalPosition().toPoint() - m_offset);
            // Moves are swallowed only while the window follows the mouse itself.
            return m_following;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::NoButton) break;
            // The drag ends with the last button let go.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) m_following = false;
            return true;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void centreOnScreen(QWidget* window, ScreenArea area) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect r = area == ScreenArea::WorkArea ? screen->availableGeometry() : screen->geometry();
    const QSize size = window->frameGeometry().size();
    // Integer halving: a 1001-pixel-wide window on a 1920-pixel area lands at x = 459.
    window->move(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2);
}

void centreOnWindow(QWidget* window, const QWidget* over) {
    const QScreen* screen = over ? over->window()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame the system adds, kept when the window is made to fit.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize fitted = window->size().boundedTo(area.size() - frame);
    if (fitted != window->size()) window->resize(fitted);
    const QSize size = window->frameGeometry().size();
    const QRect around = over && over->window()->isVisible() ? over->window()->frameGeometry() : area;
    QPoint corner = around.center() - QPoint(size.width() / 2, size.height() / 2);
    // The upper bound keeps the right edge inside the area; max() pins a window wider than the
    // area to its left edge instead of giving clamp an upper bound below the lower one.
    corner.setX(std::clamp(corner.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    corner.setY(std::clamp(corner.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    window->move(corner);
}

QLabel* picture(QWidget* parent, const QString& objectName, const QString& file) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    const QPixmap pixmap(file);
    label->setPixmap(pixmap);
    label->resize(pixmap.isNull() ? QSize(1, 1) : pixmap.size());
    return label;
}

QFont tahoma(int pixels, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace examora::ui
