/*
 * Painting helpers shared by the picture generator: colour arithmetic, canvas and painter setup, a
 * process-wide font family, and routines for gradients, shadows, glows, gloss, dot grids, fitted
 * labels and the title-bar band. chooseFontFamily stores its pick in g_family, and uiFont and
 * fontFamily only read that value, so it must run before any font is built. The drawing helpers
 * wrap their painter changes in save/restore, so the caller's pen, brush and clip are left
 * unchanged.
 */
#include "Canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cstdio>

namespace picgen {

namespace {
// Empty until chooseFontFamily runs, then holds the family that every uiFont call uses.
QString g_family;
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QColor mix(const QColor& a, const QColor& b, qreal t) {
    // Adding 0.5 before truncating rounds to nearest: from 0 to 255 at t=0.5 gives 127.5+0.5,
    // which truncates to 128. t=0 returns a and t=1 returns b, alpha included.
    auto lerp = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QImage blankImage(QSize size, bool opaque) {
    // Premultiplied ARGB so painting onto transparent pixels blends correctly.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(opaque ? Qt::white : Qt::transparent);
    return img;
}

void prepare(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

void chooseFontFamily() {
    const QStringList wanted{QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("Source Han Sans SC"),
                             QStringLiteral("Noto Sans SC"),       QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Microsoft YaHei"),    QStringLiteral("PingFang SC"),
                             QStringLiteral("Droid Sans Fallback")};
    // The wanted list is in order of preference: the first name present wins, compared
    // case-insensitively.
    const QStringList present = QFontDatabase::families();
    for (const QString& name : wanted) {
        if (present.contains(name, Qt::CaseInsensitive)) {
            g_family = name;
            break;
        }
    }
    // With no match, it falls back to the default QFont family and warns; a match other than the
    // first choice gets a milder warning naming the family used.
    if (g_family.isEmpty()) {
        std::fprintf(stderr,
                     "examora-picgen: warning: no CJK font found (install fonts-noto-cjk); "
                     "Chinese labels may not render\n");
        g_family = QFont().family();
    } else if (g_family != wanted.first()) {
        std::fprintf(stderr, "examora-picgen: warning: Noto Sans CJK SC missing, using %s\n", qPrintable(g_family));
    }
}

QString fontFamily() { return g_family; }

QFont uiFont(int pixelSize, bool bold) {
    QFont f(g_family);
    f.setPixelSize(pixelSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

void fillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void fillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& mid, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(0.5, mid);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void roundedFill(QPainter& p, const QRectF& r, qreal radius, const QBrush& brush, const QPen& pen) {
    p.save();
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void softShadow(QPainter& p, const QRectF& r, qreal radius, int spread, int alpha, QPointF offset) {
    p.save();
    p.setPen(Qt::NoPen);
    // Rings are drawn from the outermost inwards, and they overlap, so darkness builds towards the
    // shape. With alpha 60 and spread 4: i=4 gives t=1 and a=1, i=2 gives a=int(6.8)+1=7, and i=1
    // gives a=int(15.3)+1=16. A spread of 0 draws nothing.
    for (int i = spread; i >= 1; --i) {
        const qreal t = qreal(i) / spread;
        const int a = int(alpha * (1 - t) * (1 - t) / 2.2) + 1;
        p.setBrush(QColor(6, 30, 60, a));
        const QRectF s = r.translated(offset).adjusted(-i, -i, i, i);
        p.drawRoundedRect(s, radius + i, radius + i);
    }
    p.restore();
}

void glow(QPainter& p, QPointF centre, qreal radius, const QColor& c) {
    // Fading to the same colour at zero alpha, rather than to transparent black, keeps the edge
    // from darkening.
    QRadialGradient g(centre, radius);
    g.setColorAt(0, c);
    g.setColorAt(1, withAlpha(c, 0));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void gloss(QPainter& p, const QRectF& r, qreal radius, int alpha) {
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setClipPath(clip);
    // The gradient spans only the top 55% of r, and the rounded clip keeps the highlight inside
    // the shape's corners.
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.55));
    g.setColorAt(0, QColor(255, 255, 255, alpha));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.55), g);
    p.restore();
}

void dotGrid(QPainter& p, const QRectF& r, qreal pitch, qreal dot, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Starting half a pitch in centres dots in their cells: a width of 100 with pitch 20 puts dots
    // at x offsets 10, 30, 50, 70 and 90.
    for (qreal y = r.top() + pitch / 2; y < r.bottom(); y += pitch)
        for (qreal x = r.left() + pitch / 2; x < r.right(); x += pitch) p.drawEllipse(QPointF(x, y), dot, dot);
    p.restore();
}

void drawLabel(QPainter& p, const QRectF& r, const QString& text, QFont font, const QColor& color, int flags,
               const QColor& shadow) {
    // Only the width is checked, one pixel at a time, down to a floor of 8px. A font sized in
    // points reports pixelSize() of -1, so it is never shrunk. The font is taken by value, so the
    // caller's copy keeps its size.
    while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(text) > r.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.save();
    p.setFont(font);
    // The default QColor() is invalid, which skips the shadow. The shadow is drawn first, one
    // pixel lower, so the main text covers it.
    if (shadow.isValid()) {
        p.setPen(shadow);
        p.drawText(r.translated(0, 1), flags, text);
    }
    p.setPen(color);
    p.drawText(r, flags, text);
    p.restore();
}

void paintTitleBand(QPainter& p, const QRectF& r, qreal bandTop, qreal bandHeight) {
    // The gradient is anchored to bandTop and bandHeight, not to r. Filling a smaller r, such as a
    // button cut from the bar, therefore picks up the same colours the full bar has at those y
    // positions.
    QLinearGradient g(QPointF(0, bandTop), QPointF(0, bandTop + bandHeight));
    g.setColorAt(0, QColor(24, 102, 176));
    g.setColorAt(0.5, QColor(16, 82, 150));
    g.setColorAt(1, QColor(10, 60, 114));
    p.fillRect(r, g);
}

}  // namespace picgen
