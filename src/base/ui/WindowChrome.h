#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace examora::ui {

// The program's windows draw their own title bars. Dragging one of a window's bars with any mouse button moves
// the window, as a title bar does: the system moves it where it can (so it snaps and stays on the screen as a
// captioned window would); elsewhere the window follows the mouse. A maximised window stays where it is.
class WindowDrag final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDrag)
public:
    // Owned by `window`.
    explicit WindowDrag(QWidget* window);
    // Makes `bar` (a part of the window) a handle that drags the window.
    void addBar(QWidget* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QPoint m_offset;  // from the window's corner to the mouse, while the window follows the mouse itself
    bool m_following = false;
};

// The part of the primary screen a window is centred on: the working area (without the task bar) or the
// whole screen.
enum class ScreenArea { WorkArea, WholeScreen };
// Centres the window, its frame included, on the primary screen.
void centreOnScreen(QWidget* window, ScreenArea area = ScreenArea::WorkArea);

// Centres the window, its frame included, on the window of `over` (on the primary screen without one), within the
// working area of the screen that window is on; a window larger than that area is made to fit it first.
void centreOnWindow(QWidget* window, const QWidget* over);

// A label showing the picture file at its own size (1 × 1 when the file does not load).
QLabel* picture(QWidget* parent, const QString& objectName, const QString& file);

// The windows' Tahoma, with a CJK fallback for the Chinese text, at a size in pixels.
QFont tahoma(int pixels, bool bold = false);

}  // namespace examora::ui
