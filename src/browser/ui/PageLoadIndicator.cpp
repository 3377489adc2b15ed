#include "PageLoadIndicator.h"

#include <QPainter>

#include <algorithm>

namespace examora::browser {

PageLoadIndicator::PageLoadIndicator(QWidget* view) : QWidget(view) {
    setObjectName(QStringLiteral("pageLoadIndicator"));
    // Only the line is painted: the page stays visible through the rest.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setCursor(Qt::BusyCursor);
    hide();
}

void PageLoadIndicator::setProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == m_progress) return;
    m_progress = percent;
    update(0, 0, width(), kLineHeight);
}

void PageLoadIndicator::paintEvent(QPaintEvent*) {
    // A stretch of the line shows from the start: the engine may report nothing for a while on a large page.
    const int shown = std::max(m_progress, 10);
    QPainter painter(this);
    painter.fillRect(0, 0, width() * shown / 100, kLineHeight, lineColour());
}

}  // namespace examora::browser
