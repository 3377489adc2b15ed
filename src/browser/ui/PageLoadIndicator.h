#pragma once

#include <QColor>
#include <QWidget>

namespace examora::browser {

// The sign of life of a page view during a long load: a thin progress line along the top of the page and the busy
// cursor over the whole of it. It lies over the view as a child, so the window's layout never changes. While shown
// it takes the mouse: the page beneath is being replaced, and commands from it would be dropped anyway.
class PageLoadIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageLoadIndicator)
public:
    explicit PageLoadIndicator(QWidget* view);

    // 0 to 100, as the engine reports the load.
    void setProgress(int percent);
    int progress() const { return m_progress; }

    static constexpr int kLineHeight = 3;
    static QColor lineColour() { return QColor(0x1f, 0x7a, 0xe0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_progress = 0;
};

}  // namespace examora::browser
