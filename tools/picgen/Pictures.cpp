/*
 * Paints each bitmap of the application's skin with QPainter and registers it in a catalogue. The
 * drawing functions take the target size, and often a button State, and return a new QImage. They
 * share helpers for brand gradients, decor, waves, frames and inner shadows, built on the Canvas
 * routines. catalogue() pairs each output file name with a size, a description and a draw
 * callable. addStates turns one state-aware painter into three pictures numbered 1 to 3 for
 * normal, hover and pressed. Much of the geometry is in absolute pixels fitted to the size listed
 * in the catalogue, so changing a size there can misplace the drawing.
 */
#include "Pictures.h"

#include "Canvas.h"
#include "Glyphs.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace picgen {

namespace {

// ---------------------------------------------------------------------------------------------
// Shared pieces

QColor lighten(const QColor& c, qreal t) { return mix(c, QColor(255, 255, 255, c.alpha()), t); }

// Both tints give mix a white or black target that carries c's own alpha rather than an opaque
// one. stateTone calls them with 0.16 for hover and 0.18 for pressed.
QColor darken(const QColor& c, qreal t) { return mix(c, QColor(0, 0, 0, c.alpha()), t); }

// Tints a colour pair by button state: hover lifts it, pressed sinks it.
QColor stateTone(const QColor& c, State s) {
    switch (s) {
        case State::Hover:
            return lighten(c, 0.16);
        case State::Pressed:
            return darken(c, 0.18);
        case State::Normal:
            break;
    }
    // Normal breaks out of the switch and reaches this line, so the colour comes back unchanged.
    return c;
}

// Darkens the top depth pixels of a rounded rect with a black-to-clear vertical gradient. The
// gradient is clipped to the rounded outline, so the corners stay round. save and restore keep the
// clip from reaching later drawing. Pressed states use it, for example windowButton with alpha 90
// over 6 px.
void innerShadow(QPainter& p, const QRectF& r, qreal radius, int alpha, qreal depth = 9) {
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setClipPath(clip);
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.top() + depth));
    g.setColorAt(0, QColor(0, 0, 0, alpha));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), depth), g);
    p.restore();
}

// size is the full side of the square glyph box centred on c; a size of 56 spans c.x - 28 to c.x +
// 28.
void crossMark(QPainter& p, QPointF c, qreal size, const QColor& color) {
    drawGlyph(p, Glyph::Cross, QRectF(c.x() - size / 2, c.y() - size / 2, size, size), color);
}

// Soft circles and crosses scattered over brand surfaces (splash, login, big cards).
void brandDecor(QPainter& p, const QRectF& r, qreal scale) {
    // Every offset, radius and pen width is multiplied by scale. The splash passes 1.0, the
    // practice card 0.8, the login header 0.6 and the exam backdrop width / 523. On a 1600-wide
    // backdrop the decor is therefore about 3.06 times the splash's. The two outline rings share
    // one centre near the top-right corner, so most of each ring falls outside r.
    glow(p, QPointF(r.right() - 60 * scale, r.top() + 30 * scale), 160 * scale, QColor(120, 230, 220, 60));
    glow(p, QPointF(r.left() + 40 * scale, r.bottom()), 180 * scale, QColor(80, 160, 255, 50));
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 26), 1.2 * scale));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(r.right() - 40 * scale, r.top() + 20 * scale), 120 * scale, 120 * scale);
    p.drawEllipse(QPointF(r.right() - 40 * scale, r.top() + 20 * scale), 170 * scale, 170 * scale);
    p.restore();
}

// Fills the part of r under one cubic edge, which starts amplitude below the top-left corner and
// ends at the top-right corner. phase slides both control points right by that fraction of the
// width. For the splash's 70-high strip with amplitude 14, the edge starts 14 px down. The first
// control point lifts a crest above the top, and the second, 2.2 * 14 = 30.8 px down, pulls a
// trough below the start.
void wave(QPainter& p, const QRectF& r, qreal amplitude, qreal phase, const QColor& c) {
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + amplitude);
    const qreal w = r.width();
    path.cubicTo(r.left() + w * (0.25 + phase), r.top() - amplitude, r.left() + w * (0.55 + phase),
                 r.top() + amplitude * 2.2, r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
    p.restore();
}

// Diagonal fill from top-left to bottom-right, shared by the splash and the exam backdrop; the
// 0.55 stop sets the mid blue between navy and teal.
void brandGradient(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(10, 50, 100));
    g.setColorAt(0.55, QColor(18, 96, 170));
    g.setColorAt(1, QColor(16, 150, 150));
    p.fillRect(r, g);
}

// Light working surface used behind dialog contents.
void paperSurface(QPainter& p, const QRectF& r) { fillVertical(p, r, QColor(250, 253, 255), QColor(232, 243, 250)); }

void frame(QPainter& p, const QRectF& r, qreal radius, const QColor& fill = Qt::white,
           const QColor& border = tone::rule) {
    // The shadow is painted before the fill, so the face covers its inner part and only the rim
    // around the frame shows.
    softShadow(p, r, radius, 5, 40, {0, 1.5});
    roundedFill(p, r, radius, fill, QPen(border, 1));
}

// ---------------------------------------------------------------------------------------------
// Title bar and window buttons

QImage titleBar(QSize s, bool withAccent) {
    // Paints the title band over the full height. When withAccent is set, it adds a teal wash that
    // fades out by 45% of the width and a diagonal hatch every 7 px. Each hatch line rises one bar
    // height to the right. Starting x at -height makes the first line begin left of the picture,
    // so the hatch reaches the left corner; it stops once x passes 35% of the width. The top
    // highlight and bottom shade rows go last, so nothing overdraws them.
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    paintTitleBand(p, r, 0, s.height());
    if (withAccent) {
        QLinearGradient g(r.topLeft(), QPointF(r.width() * 0.45, 0));
        g.setColorAt(0, QColor(40, 190, 180, 110));
        g.setColorAt(1, QColor(40, 190, 180, 0));
        p.fillRect(r, g);
        p.save();
        p.setPen(QPen(QColor(255, 255, 255, 16), 1));
        for (int x = -s.height(); x < int(r.width() * 0.35); x += 7)
            p.drawLine(QPointF(x, s.height()), QPointF(x + s.height(), 0));
        p.restore();
    }
    p.fillRect(QRectF(0, 0, r.width(), 1), QColor(255, 255, 255, 45));
    p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), QColor(4, 30, 60, 160));
    return img;
}

// Selects which window-control glyph windowButton strokes.
enum class WinGlyph { Min, Max, Restore, Close };

// 27 x 22 buttons cut out of the 34-pixel title band at top 4, so they sit seamlessly on the bar.
QImage windowButton(QSize s, WinGlyph g, State st, bool transparentBase = false) {
    // With transparentBase no title band is painted; closeCorner uses this to get the close button
    // without a ground. Hover and pressed faces are inset 1 px from every edge, and only the close
    // button turns red. The glyph coordinates are fixed pixels fitted to 27 x 22, so other sizes
    // leave the glyph at its top-left place.
    QImage img = blankImage(s, !transparentBase);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    if (!transparentBase) paintTitleBand(p, r, -4);
    const QRectF face = r.adjusted(1, 1, -1, -1);
    const bool close = g == WinGlyph::Close;
    if (st == State::Hover)
        roundedFill(p, face, 4, close ? QColor(232, 84, 90) : QColor(255, 255, 255, 62),
                    QPen(QColor(255, 255, 255, close ? 90 : 70), 1));
    else if (st == State::Pressed) {
        roundedFill(p, face, 4, close ? QColor(176, 42, 50) : QColor(0, 20, 50, 110));
        innerShadow(p, face, 4, 90, 6);
    }
    // The shift is applied after the face is painted, so on press only the glyph moves 1 px right
    // and down.
    const QPointF shift = st == State::Pressed ? QPointF(1, 1) : QPointF(0, 0);
    p.translate(shift);
    // Normal glyphs are drawn at alpha 225; hover and pressed use fully opaque white.
    QPen pen(QColor(255, 255, 255, st == State::Normal ? 225 : 255), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (g) {
        case WinGlyph::Min:
            p.drawLine(QPointF(8.5, 14.5), QPointF(18.5, 14.5));
            break;
        case WinGlyph::Max:
            p.drawRect(QRectF(8.5, 6.5, 10, 9));
            p.drawLine(QPointF(8.5, 7.3), QPointF(18.5, 7.3));
            break;
        case WinGlyph::Restore:
            // Restore draws the back window as its top and right edges only, then the front window
            // over the lower left.
            p.drawPolyline(QPolygonF{QPointF(10.5, 6), QPointF(19, 6), QPointF(19, 13)});
            p.drawRect(QRectF(8, 8.5, 8.5, 7.5));
            break;
        case WinGlyph::Close:
            p.drawLine(QPointF(9.5, 7), QPointF(17.5, 15));
            p.drawLine(QPointF(17.5, 7), QPointF(9.5, 15));
            break;
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Toolbar

void toolbarBand(QPainter& p, const QRectF& r) {
    // The gradient runs over fixed rows 0 to 113 whatever r is, and the dark line sits at row 112.
    // The background and every button, all 113 high in the catalogue, therefore show the same
    // colour on each row.
    QLinearGradient g(QPointF(0, 0), QPointF(0, 113));
    g.setColorAt(0, QColor(36, 134, 202));
    g.setColorAt(0.55, QColor(26, 112, 182));
    g.setColorAt(1, QColor(18, 92, 158));
    p.fillRect(r, g);
    p.fillRect(QRectF(r.left(), 0, r.width(), 1), QColor(255, 255, 255, 70));
    p.fillRect(QRectF(r.left(), 112, r.width(), 1), QColor(8, 50, 96));
}

QImage toolbarBackground(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    toolbarBand(p, r);
    // Decoration only to the right of the last button.
    const qreal x0 = s.width() * 0.88;
    // x0 is 88% of the width: 909.04 for the 1033-wide picture, which puts the faint cross centre
    // at about x 959. The glow and rings are placed from the right edge.
    glow(p, QPointF(s.width() - 40, 20), 120, QColor(110, 225, 215, 70));
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 30), 1.2));
    p.drawEllipse(QPointF(s.width() - 30, 90), 60, 60);
    p.drawEllipse(QPointF(s.width() - 30, 90), 85, 85);
    p.restore();
    crossMark(p, QPointF(x0 + 50, 56), 34, QColor(255, 255, 255, 50));
    // The edge rows are drawn again after the decor, so the glow and rings cannot cover them.
    p.fillRect(QRectF(0, 0, s.width(), 1), QColor(255, 255, 255, 70));
    p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), QColor(8, 50, 96));
    return img;
}

QImage toolbarButton(QSize s, Glyph glyph, const QString& label, State st) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    toolbarBand(p, r);
    // Hair-line divider at the right edge keeps the row of buttons readable.
    QLinearGradient div(QPointF(0, 20), QPointF(0, 93));
    div.setColorAt(0, QColor(255, 255, 255, 0));
    div.setColorAt(0.5, QColor(255, 255, 255, 55));
    div.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(s.width() - 1, 20, 1, 73), div);

    // The face is inset 5 px on the left and 6 px on the other sides, which leaves the divider
    // column and the band edges visible around it.
    const QRectF card = r.adjusted(5, 6, -6, -6);
    if (st == State::Hover) {
        glow(p, QPointF(s.width() / 2.0, 44), 60, QColor(140, 240, 230, 70));
        QLinearGradient g(card.topLeft(), card.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255, 88));
        g.setColorAt(1, QColor(255, 255, 255, 34));
        roundedFill(p, card, 10, g, QPen(QColor(255, 255, 255, 150), 1));
        // Hover adds a short mint bar, 36 x 3, centred 9.5 px above the bottom edge.
        roundedFill(p, QRectF(s.width() / 2.0 - 18, s.height() - 9.5, 36, 3), 1.5, tone::mint);
    } else if (st == State::Pressed) {
        QLinearGradient g(card.topLeft(), card.bottomLeft());
        g.setColorAt(0, QColor(5, 32, 66, 170));
        g.setColorAt(1, QColor(8, 44, 86, 120));
        roundedFill(p, card, 10, g, QPen(QColor(0, 16, 40, 120), 1));
        innerShadow(p, card, 10, 110, 12);
    }
    // After the faces are drawn, pressed content moves 1 px right and down. The ring, glyph and
    // label shift together while the face stays put.
    if (st == State::Pressed) p.translate(1, 1);

    const QPointF c(s.width() / 2.0, 43);
    const qreal radius = 27;
    QColor ringFill = QColor(255, 255, 255, 40);
    if (st == State::Hover)
        ringFill = QColor(255, 255, 255, 78);
    else if (st == State::Pressed)
        ringFill = QColor(0, 0, 0, 40);
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, st == State::Pressed ? 70 : 110), 1.2));
    p.setBrush(ringFill);
    p.drawEllipse(c, radius, radius);
    p.restore();
    const QColor ink = st == State::Pressed ? QColor(225, 238, 250) : Qt::white;
    // The knockout colour equals the band's 0.55 gradient stop, so badge interiors match the band
    // colour.
    drawGlyph(p, glyph, QRectF(c.x() - 17, c.y() - 17, 34, 34), ink, 3.2, QColor(26, 112, 182));
    // The label box spans rows 78 to 102, under the ring, whose bottom is at 43 + 27 = 70.
    drawLabel(p, QRectF(4, 78, s.width() - 8, 24), label, uiFont(15, true), ink, Qt::AlignCenter,
              QColor(0, 30, 70, 120));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Icons

enum class BoxKind { Info, Question };

// Only the width is read, so the icon is drawn as a square of side w. Sizes of 32 and up get an 8%
// margin, a drop shadow, an inner ring and a top highlight. Smaller sizes use a 3% margin and the
// plain disc. For w = 16 the margin is 0.48 px and the disc 15.04 px across; for w = 48 they are
// 3.84 and 40.32.
QImage messageIcon(QSize s, BoxKind kind) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const qreal w = s.width();
    const qreal m = w >= 32 ? w * 0.08 : w * 0.03;
    const QRectF circle(m, m, w - 2 * m, w - 2 * m);
    if (w >= 32) softShadow(p, circle, circle.width() / 2, int(w / 16), 60, {0, w / 40});
    const QColor top = kind == BoxKind::Info ? QColor(66, 168, 242) : QColor(58, 206, 186);
    const QColor bottom = kind == BoxKind::Info ? QColor(18, 92, 180) : QColor(12, 132, 128);
    QLinearGradient g(circle.topLeft(), circle.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(circle);
    if (w >= 32) {
        p.setPen(QPen(QColor(255, 255, 255, 110), w / 40));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(w / 32, w / 32, -w / 32, -w / 32));
        QPainterPath hi;
        hi.addEllipse(circle.adjusted(w * 0.12, w * 0.05, -w * 0.12, -w * 0.45));
        QLinearGradient hg(circle.topLeft(), QPointF(circle.left(), circle.center().y()));
        hg.setColorAt(0, QColor(255, 255, 255, 90));
        hg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(hg);
        p.drawPath(hi);
    }
    const QPointF c = circle.center();
    const qreal d = circle.width();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Symbol sizes follow the disc diameter d, so the mark scales with the disc at every icon
    // size.
    if (kind == BoxKind::Info) {
        p.drawEllipse(QPointF(c.x(), c.y() - d * 0.24), d * 0.075, d * 0.075);
        p.drawRoundedRect(QRectF(c.x() - d * 0.065, c.y() - d * 0.10, d * 0.13, d * 0.39), d * 0.04, d * 0.04);
    } else {
        QPen pen(Qt::white, d * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath q;
        // The question mark's path is laid out on a 48-unit grid around the centre and scaled by u
        // = d / 48; on a 40.32 px disc one unit is 0.84 px.
        const qreal u = d / 48.0;
        q.moveTo(c.x() - 8 * u, c.y() - 8 * u);
        q.cubicTo(c.x() - 8 * u, c.y() - 17 * u, c.x() + 9 * u, c.y() - 17 * u, c.x() + 9 * u, c.y() - 7.5 * u);
        q.cubicTo(c.x() + 9 * u, c.y() - 1 * u, c.x(), c.y() + 0 * u, c.x(), c.y() + 6 * u);
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(c.x(), c.y() + 14 * u), d * 0.07, d * 0.07);
    }
    return img;
}

// Draws in three tiers by width. At 48 and up: a 6% margin, shadow, gloss, inner outline, a
// smaller raised cross and the mint tick. From 32 to 47: a 2% margin, gloss and outline. Below 32:
// only the gradient tile and a larger cross. At 256 the margin is 15.36 px, the tile 225.28 px
// wide and its corner radius about 49.6.
QImage appLogo(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const qreal w = s.width();
    const qreal m = w >= 48 ? w * 0.06 : w * 0.02;
    const QRectF r(m, m, w - 2 * m, w - 2 * m);
    if (w >= 48) softShadow(p, r, r.width() * 0.22, int(w / 24), 70, {0, w / 48});
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(30, 120, 210));
    g.setColorAt(1, QColor(16, 170, 160));
    roundedFill(p, r, r.width() * 0.22, g);
    if (w >= 32) {
        gloss(p, r, r.width() * 0.22, 70);
        p.setPen(QPen(QColor(255, 255, 255, 80), w / 64));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(w / 64, w / 64, -w / 64, -w / 64), r.width() * 0.2, r.width() * 0.2);
    }
    const qreal cs = r.width() * (w >= 48 ? 0.62 : 0.78);
    // At 48 and above the cross moves up by 4% of the tile height, which clears room below it for
    // the tick.
    crossMark(p, QPointF(r.center().x(), r.center().y() - (w >= 48 ? r.height() * 0.04 : 0)), cs, Qt::white);
    if (w >= 48) {
        // A small mint check tucked into the lower right of the cross.
        const qreal u = r.width() / 48.0;
        // The tick points sit on the tile's 48-unit grid scaled by u. The tick is stroked twice:
        // first a wide dark teal pass, then a narrower mint pass on top, which leaves a dark
        // outline around the mint.
        const QPolygonF tick{QPointF(r.left() + 29 * u, r.top() + 36 * u), QPointF(r.left() + 33 * u, r.top() + 40 * u),
                             QPointF(r.left() + 41 * u, r.top() + 30 * u)};
        p.setPen(QPen(QColor(18, 150, 160), 6.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tick);
        p.setPen(QPen(tone::mint, 3.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tick);
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Buttons with words drawn in

enum class Look { Primary, Secondary, Neutral, Warm };

// Colours for one button look: gradient top and bottom, border pen and text. wordButton tints the
// first three per state but always uses the text colour as given.
struct LookColors {
    QColor top, bottom, border, text;
};

LookColors lookColors(Look look) {
    switch (look) {
        case Look::Primary:
            return {QColor(46, 196, 182), QColor(14, 138, 140), QColor(10, 110, 112), Qt::white};
        case Look::Secondary:
            return {QColor(255, 255, 255), QColor(226, 238, 248), QColor(150, 186, 214), tone::navy};
        case Look::Neutral:
            return {QColor(244, 247, 250), QColor(214, 224, 233), QColor(160, 176, 192), tone::ink};
        case Look::Warm:
            return {QColor(252, 178, 72), QColor(230, 118, 40), QColor(190, 92, 26), Qt::white};
    }
    // Reached only for a value outside the four looks, and yields default-constructed, invalid
    // colours.
    return {};
}

// Rounded button on a transparent ground; radius < 0 means a full pill.
QImage wordButton(QSize s, const QString& label, Look look, State st, qreal radius = -1,
                  std::optional<Glyph> glyph = std::nullopt, int fontPx = 16) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // The face leaves 1.5 px at the top and sides and 3 px at the bottom for the drop shadow. A
    // pill radius is half the face height, for example 15.25 on a 35-high button.
    const QRectF face(1.5, 1.5, s.width() - 3, s.height() - 4.5);
    const qreal rad = radius < 0 ? face.height() / 2 : radius;
    const LookColors c = lookColors(look);
    // Pressed faces skip the outer shadow and get an inner shadow further down.
    if (st != State::Pressed) softShadow(p, face, rad, 3, st == State::Hover ? 80 : 55, {0, 1.5});
    const bool light = look == Look::Secondary || look == Look::Neutral;
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    if (light && st == State::Hover) {
        // White faces cannot get lighter: hover turns them a clear sky tint instead.
        g.setColorAt(0, QColor(242, 250, 255));
        g.setColorAt(1, QColor(204, 232, 250));
        roundedFill(p, face, rad, g, QPen(tone::sky, 1.2));
    } else {
        g.setColorAt(0, stateTone(c.top, st));
        g.setColorAt(1, stateTone(c.bottom, st));
        roundedFill(p, face, rad, g, QPen(stateTone(c.border, st), 1));
    }
    // Pressed uses an inner shadow 35% of the face height deep; the other states get the gloss,
    // stronger on hover.
    if (st == State::Pressed)
        innerShadow(p, face, rad, 70, face.height() * 0.35);
    else
        gloss(p, face.adjusted(1, 1, -1, -1), rad, st == State::Hover ? 90 : 60);
    if (st == State::Hover)
        roundedFill(p, face.adjusted(-0.5, -0.5, 0.5, 0.5), rad, Qt::NoBrush, QPen(QColor(255, 255, 255, 150), 1));
    if (st == State::Pressed) p.translate(0, 1);
    // Only white text gets a dark text shadow; the other looks pass a default-constructed, invalid
    // QColor.
    const QColor shadow = c.text == Qt::white ? QColor(0, 40, 50, 90) : QColor();
    QRectF textBox = face;
    // With a glyph, the glyph, a 6 px gap and the label are measured as one group and centred in
    // the face. The label is drawn left-aligned in a box just 2 px wider than its advance, and the
    // function returns early.
    if (glyph) {
        const QFont f = uiFont(fontPx, true);
        const qreal tw = QFontMetricsF(f).horizontalAdvance(label);
        // The glyph side is 60% of the face height: 20.1 px on a 38-high button, whose face is
        // 33.5 high. There the weight is 100 / 20.1 = 4.98 grid units, above the 3.6 floor. At
        // 20.1 / 48 px per unit that comes to a stroke of about 2.08 px.
        const qreal gs = face.height() * 0.6;
        const qreal total = gs + 6 + tw;
        const qreal x = face.center().x() - total / 2;
        // Keep strokes near two pixels however small the glyph is drawn.
        drawGlyph(p, *glyph, QRectF(x, face.center().y() - gs / 2, gs, gs), c.text, qMax(3.6, 100.0 / gs), c.bottom);
        textBox = QRectF(x + gs + 6, face.top(), tw + 2, face.height());
        drawLabel(p, textBox, label, f, c.text, Qt::AlignVCenter | Qt::AlignLeft, shadow);
        return img;
    }
    // Without a glyph, the label is centred in the face narrowed by 6 px on each side.
    drawLabel(p, textBox.adjusted(6, 0, -6, 0), label, uiFont(fontPx, true), c.text, Qt::AlignCenter, shadow);
    return img;
}

// The close glyph with no title band behind it, so the hover and pressed faces show over a clear
// ground.
QImage closeCorner(QSize s, State st) { return windowButton(s, WinGlyph::Close, st, true); }

// ---------------------------------------------------------------------------------------------
// Splash and message box

QImage splash(QSize s) {
    // All positions are fixed for the 523 x 285 catalogue size. The emblem sits at the left, the
    // texts to its right from x 156, and the loading strip on rows 238 to 242. Two translucent
    // waves with different phase overlap along the bottom.
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    brandGradient(p, r);
    brandDecor(p, r, 1.0);
    wave(p, QRectF(0, s.height() - 70, s.width(), 70), 14, 0.0, QColor(255, 255, 255, 22));
    wave(p, QRectF(0, s.height() - 48, s.width(), 48), 10, 0.12, QColor(120, 230, 220, 34));

    const QRectF emblem(42, 74, 92, 92);
    softShadow(p, emblem, 22, 10, 90, {0, 4});
    QLinearGradient eg(emblem.topLeft(), emblem.bottomLeft());
    eg.setColorAt(0, Qt::white);
    eg.setColorAt(1, QColor(222, 240, 248));
    roundedFill(p, emblem, 22, eg);
    // The tick points are offsets from the emblem's top-left and place the tick over the lower
    // right of the cross.
    crossMark(p, emblem.center(), 56, QColor(17, 150, 160));
    p.setPen(QPen(tone::blue, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(emblem.left() + 54, emblem.top() + 70),
                             QPointF(emblem.left() + 62, emblem.top() + 78),
                             QPointF(emblem.left() + 78, emblem.top() + 60)});

    drawLabel(p, QRectF(156, 66, 340, 56), u"Examora"_s, uiFont(46, true), Qt::white, Qt::AlignLeft | Qt::AlignVCenter,
              QColor(0, 20, 50, 90));
    drawLabel(p, QRectF(158, 122, 340, 28), u"卫生专业技术资格考试 · 药学"_s, uiFont(20, true), QColor(236, 248, 255),
              Qt::AlignLeft | Qt::AlignVCenter, QColor(0, 20, 50, 80));
    // A 44 x 3 mint rule separates the subtitle from the feature line.
    p.fillRect(QRectF(158, 156, 44, 3), tone::mint);
    drawLabel(p, QRectF(158, 164, 340, 22), u"章节练习 · 模拟考试 · 错题本 · 学习笔记"_s, uiFont(13),
              QColor(210, 236, 250), Qt::AlignLeft | Qt::AlignVCenter);

    // Loading strip along the bottom.
    const QRectF track(42, 238, 300, 4);
    roundedFill(p, track, 2, QColor(255, 255, 255, 50));
    QLinearGradient lg(track.topLeft(), track.topRight());
    lg.setColorAt(0, tone::mint);
    lg.setColorAt(1, QColor(160, 240, 255));
    // The fill stops at 62% of the track, so the static picture shows a fixed part-filled bar.
    roundedFill(p, QRectF(track.left(), track.top(), track.width() * 0.62, track.height()), 2, lg);
    drawLabel(p, QRectF(42, 248, 300, 20), u"正在加载题库，请稍候…"_s, uiFont(12), QColor(220, 240, 252),
              Qt::AlignLeft | Qt::AlignVCenter);
    // The box runs from width - 200 to width - 14, so the right-aligned notice ends 14 px from the
    // right edge.
    drawLabel(p, QRectF(s.width() - 200, s.height() - 28, 186, 20), u"© Examora 医学教育"_s, uiFont(11),
              QColor(220, 240, 252, 200), Qt::AlignRight | Qt::AlignVCenter);
    return img;
}

QImage messageCaption(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    paintTitleBand(p, r, 0, s.height());
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // Hatch lines every 6 px cover the whole width. Each rises one band height to the right from a
    // start left of the picture.
    for (int x = -s.height(); x < s.width(); x += 6) p.drawLine(QPointF(x, s.height()), QPointF(x + s.height(), 0));
    p.restore();
    QLinearGradient accent(r.topLeft(), r.topRight());
    accent.setColorAt(0, QColor(92, 214, 200, 220));
    accent.setColorAt(1, QColor(92, 214, 200, 0));
    // The 2 px teal accent along the bottom fades out toward the right.
    p.fillRect(QRectF(0, s.height() - 2, s.width(), 2), accent);
    p.fillRect(QRectF(0, 0, s.width(), 1), QColor(255, 255, 255, 50));
    return img;
}

// A dot grid fills a column 130 px wide down the right side, and a very faint 70 px cross sits
// near the bottom-right corner.
QImage messageBody(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(255, 255, 255), QColor(230, 242, 250));
    dotGrid(p, QRectF(s.width() - 130, 6, 124, s.height() - 12), 12, 1.1, QColor(17, 120, 170, 22));
    crossMark(p, QPointF(s.width() - 52, s.height() - 44), 70, QColor(17, 150, 160, 18));
    return img;
}

// Passes fillVertical three colours, dark navy first. A teal glow is centred on the bottom edge at
// 70% of the width, and the top row gets a faint highlight.
QImage messageBand(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(9, 28, 50), QColor(12, 62, 120), QColor(16, 108, 196));
    glow(p, QPointF(s.width() * 0.7, s.height()), 180, QColor(92, 214, 200, 50));
    p.fillRect(QRectF(0, 0, s.width(), 1), QColor(255, 255, 255, 40));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Home panel

QImage homeBackground(QSize s) {
    // Each decoration is placed from a corner or edge: glows at the top right and bottom left,
    // dots near the top right, two waves along the bottom and a faint cross above them on the
    // right.
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(246, 251, 254), QColor(226, 240, 248));
    glow(p, QPointF(s.width() - 80, 40), 260, QColor(17, 163, 155, 26));
    glow(p, QPointF(60, s.height() - 30), 240, QColor(21, 101, 192, 20));
    dotGrid(p, QRectF(s.width() - 200, 20, 180, 110), 14, 1.3, QColor(21, 101, 192, 30));
    wave(p, QRectF(0, s.height() - 80, s.width(), 80), 16, 0.05, QColor(21, 101, 192, 16));
    wave(p, QRectF(0, s.height() - 52, s.width(), 52), 12, 0.2, QColor(17, 163, 155, 22));
    crossMark(p, QPointF(s.width() - 70, s.height() - 110), 90, QColor(17, 150, 160, 14));
    return img;
}

QImage practiceCard(QSize s, State st) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // The card leaves 8 px at the sides, 6 at the top and 10 at the bottom for the shadow. The
    // shadow's blur and offset shrink when pressed, and its alpha rises on hover.
    const QRectF card(8, 6, s.width() - 16, s.height() - 16);
    softShadow(p, card, 18, st == State::Hover ? 10 : (st == State::Pressed ? 4 : 8), st == State::Hover ? 110 : 80,
               {0, st == State::Pressed ? 1.0 : 4.0});
    QPainterPath clip;
    clip.addRoundedRect(card, 18, 18);
    p.save();
    // Clipping to the rounded card keeps the gradient, decor, wave and inner shadow inside its
    // corners. restore lifts the clip before the hover outline is stroked on the edge.
    p.setClipPath(clip);
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, stateTone(QColor(22, 104, 196), st));
    g.setColorAt(1, stateTone(QColor(16, 166, 156), st));
    p.fillRect(card, g);
    brandDecor(p, card, 0.8);
    wave(p, QRectF(card.left(), card.bottom() - 40, card.width(), 40), 8, 0.1, QColor(255, 255, 255, 24));
    if (st == State::Pressed) innerShadow(p, card, 18, 90, 16);
    p.restore();
    if (st == State::Hover) roundedFill(p, card, 18, Qt::NoBrush, QPen(QColor(255, 255, 255, 170), 1.5));
    if (st == State::Pressed) p.translate(1, 1);

    // The icon disc and the text column are placed from the card's top-left. The disc centre is at
    // +78, +84 with radius 48; the text starts at x +150 and keeps 14 px clear at the right.
    const QPointF c(card.left() + 78, card.top() + 84);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
    p.setBrush(QColor(255, 255, 255, st == State::Pressed ? 30 : 50));
    p.drawEllipse(c, 48, 48);
    drawGlyph(p, Glyph::Book, QRectF(c.x() - 30, c.y() - 30, 60, 60), Qt::white, 3.0);
    const qreal tx = card.left() + 150;
    drawLabel(p, QRectF(tx, card.top() + 34, card.right() - tx - 14, 46), u"章节练习"_s, uiFont(34, true), Qt::white,
              Qt::AlignLeft | Qt::AlignVCenter, QColor(0, 30, 60, 90));
    drawLabel(p, QRectF(tx, card.top() + 84, card.right() - tx - 14, 22), u"按章节系统刷题 · 即练即判"_s, uiFont(14),
              QColor(228, 246, 252), Qt::AlignLeft | Qt::AlignVCenter);
    drawLabel(p, QRectF(tx, card.top() + 106, card.right() - tx - 14, 22), u"答案解析随时查看"_s, uiFont(14),
              QColor(228, 246, 252), Qt::AlignLeft | Qt::AlignVCenter);
    // The pill sits 52 px above the card bottom, and its fill becomes fully opaque on hover.
    const QRectF pill(tx, card.bottom() - 52, 124, 34);
    roundedFill(p, pill, 17, QColor(255, 255, 255, st == State::Hover ? 255 : 235));
    drawLabel(p, pill, u"开始练习  ›"_s, uiFont(15, true), tone::blue);
    return img;
}

// White tile with a coloured icon disc and a caption.
QImage homeTile(QSize s, Glyph glyph, const QString& label, const QColor& accent, State st) {
    // The tile leaves 6 px at the sides, 4 at the top and 8 at the bottom for the shadow. The
    // border is the neutral rule when normal and the accent colour otherwise.
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const QRectF card(6, 4, s.width() - 12, s.height() - 12);
    softShadow(p, card, 12, st == State::Pressed ? 3 : 6, st == State::Hover ? 90 : 55,
               {0, st == State::Pressed ? 1.0 : 3.0});
    QColor fill = Qt::white;
    if (st == State::Hover)
        fill = mix(Qt::white, accent, 0.09);
    else if (st == State::Pressed)
        fill = mix(Qt::white, accent, 0.20);
    roundedFill(p, card, 12, fill,
                QPen(st == State::Normal ? tone::rule : withAlpha(accent, st == State::Hover ? 170 : 220), 1.2));
    if (st == State::Pressed) {
        innerShadow(p, card, 12, 45, 10);
        p.translate(1, 1);
    }
    // The disc is half the card height, capped at 52. For the 150 x 110 tile the card is 98 high,
    // so the disc is 49 px and centred at y 38.5, and the caption gets rows 67 to 98.
    const qreal disc = qMin(card.height() * 0.50, 52.0);
    const QPointF c(card.center().x(), card.top() + 10 + disc / 2);
    QLinearGradient g(QPointF(c.x(), c.y() - disc / 2), QPointF(c.x(), c.y() + disc / 2));
    g.setColorAt(0, lighten(accent, st == State::Hover ? 0.25 : 0.12));
    g.setColorAt(1, darken(accent, st == State::Pressed ? 0.2 : 0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, disc / 2, disc / 2);
    // The glyph box is 64% of the disc. Its knockout is the accent darkened by 5%, the same as the
    // disc's bottom colour in the normal and hover states.
    drawGlyph(p, glyph, QRectF(c.x() - disc * 0.32, c.y() - disc * 0.32, disc * 0.64, disc * 0.64), Qt::white, 3.4,
              darken(accent, 0.05));
    drawLabel(p, QRectF(card.left() + 6, c.y() + disc / 2 + 4, card.width() - 12, card.bottom() - c.y() - disc / 2 - 8),
              label, uiFont(16, true), st == State::Pressed ? darken(tone::ink, 0.1) : tone::ink);
    return img;
}

QImage linkPill(QSize s, const QString& label, State st) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // The face leaves 2.5 px below it for the shadow, and the radius is half the face height, so
    // the ends are fully round.
    const QRectF face(1.5, 1.5, s.width() - 3, s.height() - 4);
    QColor fill = Qt::white;
    if (st == State::Hover)
        fill = QColor(224, 242, 252);
    else if (st == State::Pressed)
        fill = QColor(196, 226, 244);
    if (st != State::Pressed) softShadow(p, face, face.height() / 2, 3, 40, {0, 1});
    roundedFill(p, face, face.height() / 2, fill, QPen(st == State::Normal ? QColor(150, 196, 226) : tone::sky, 1.2));
    if (st == State::Pressed) {
        innerShadow(p, face, face.height() / 2, 50, 8);
        p.translate(0, 1);
    }
    const QFont f = uiFont(14, true);
    const qreal tw = QFontMetricsF(f).horizontalAdvance(label);
    const qreal gs = 18;
    // The 18 px globe, a 6 px gap and the label are centred as one group, as in wordButton's glyph
    // layout.
    const qreal x = face.center().x() - (gs + 6 + tw) / 2;
    drawGlyph(p, Glyph::Globe, QRectF(x, face.center().y() - gs / 2, gs, gs), tone::blue, 3.6);
    drawLabel(p, QRectF(x + gs + 6, face.top(), tw + 2, face.height()), label, f, tone::navy,
              Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage separator(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    // Orientation comes from the aspect ratio. A picture taller than wide fades along y; otherwise
    // it fades along x, so a square picture fades horizontally. The line is strongest at its
    // middle and clear at both ends.
    const bool vertical = s.height() > s.width();
    QLinearGradient g(0, 0, vertical ? 0 : s.width(), vertical ? s.height() : 0);
    g.setColorAt(0, QColor(140, 190, 220, 0));
    g.setColorAt(0.5, QColor(140, 190, 220, 230));
    g.setColorAt(1, QColor(140, 190, 220, 0));
    p.fillRect(img.rect(), g);
    return img;
}

QImage countdownPanel(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const QRectF card(6, 4, s.width() - 12, s.height() - 12);
    softShadow(p, card, 14, 6, 55, {0, 3});
    QLinearGradient g(card.topLeft(), card.topRight());
    g.setColorAt(0, QColor(255, 246, 230));
    g.setColorAt(1, QColor(255, 255, 255));
    roundedFill(p, card, 14, g, QPen(QColor(244, 190, 110), 1.2));
    QPainterPath clip;
    clip.addRoundedRect(card, 14, 14);
    p.save();
    p.setClipPath(clip);
    // The amber stripe is filled under the card's clip, so its left corners follow the card's
    // rounding.
    p.fillRect(QRectF(card.left(), card.top(), 6, card.height()), tone::amber);
    p.restore();
    return img;
}

QImage countdownBefore(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // The calendar is 62% of the height and vertically centred: 29.76 px in the 48-high picture,
    // starting at y 9.12. The caption starts 10 px after it.
    const qreal gs = s.height() * 0.62;
    drawGlyph(p, Glyph::Calendar, QRectF(2, (s.height() - gs) / 2, gs, gs), tone::amber, 3.4);
    drawLabel(p, QRectF(gs + 10, 0, s.width() - gs - 12, s.height()), u"距离考试还有"_s, uiFont(18, true), tone::ink,
              Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage countdownAfter(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    drawLabel(p, QRectF(0, 0, s.width(), s.height()), u"天"_s, uiFont(22, true), tone::ink);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Tree pictures (16 x 16)

QImage treeIcon(QSize s, int index) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // Coordinates are fixed for a 16 x 16 picture. Any index other than 0 to 4 leaves the image as
    // blankImage returned it.
    switch (index) {
        case 0: {  // root: a closed book
            QLinearGradient g(QPointF(0, 1), QPointF(0, 15));
            g.setColorAt(0, QColor(40, 130, 214));
            g.setColorAt(1, QColor(16, 84, 160));
            roundedFill(p, QRectF(2.5, 1.5, 11, 13), 1.6, g, QPen(QColor(12, 64, 124), 1));
            p.fillRect(QRectF(4.5, 1.5, 1, 13), QColor(255, 255, 255, 120));
            p.fillRect(QRectF(7, 5, 5, 1.2), Qt::white);
            p.fillRect(QRectF(7, 7.5, 4, 1.2), Qt::white);
            break;
        }
        case 1:
        case 2: {  // folders: teal closed (1), blue open (2)
            // Both folders share the tab. The closed one is a single gradient body. The open one
            // is a darker back with a slanted gradient front whose top edge reaches x 15.
            const QColor base = index == 1 ? QColor(20, 158, 150) : QColor(36, 128, 206);
            QPainterPath tab;
            tab.addRoundedRect(QRectF(1.5, 3, 6, 3), 1, 1);
            p.setPen(Qt::NoPen);
            p.setBrush(darken(base, 0.1));
            p.drawPath(tab);
            QLinearGradient g(QPointF(0, 4), QPointF(0, 14));
            g.setColorAt(0, lighten(base, 0.25));
            g.setColorAt(1, base);
            if (index == 1) {
                roundedFill(p, QRectF(1.5, 4.5, 13, 9.5), 1.5, g, QPen(darken(base, 0.25), 1));
            } else {
                roundedFill(p, QRectF(1.5, 4.5, 12, 9.5), 1.5, darken(base, 0.15));
                QPolygonF front{QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13, 14), QPointF(1.5, 14)};
                p.setPen(QPen(darken(base, 0.25), 1));
                p.setBrush(g);
                p.drawPolygon(front);
            }
            break;
        }
        case 3:
        case 4: {  // pages: plain (3) and chosen, with a check (4)
            // The page path cuts the top-right corner from (10, 1.5) to (13.5, 5). The selected
            // page swaps the white sheet and blue lines for a teal sheet with a white check.
            const bool chosen = index == 4;
            QPainterPath page;
            page.moveTo(3, 1.5);
            page.lineTo(10, 1.5);
            page.lineTo(13.5, 5);
            page.lineTo(13.5, 14.5);
            page.lineTo(3, 14.5);
            page.closeSubpath();
            p.setPen(QPen(chosen ? QColor(12, 120, 116) : QColor(70, 120, 170), 1));
            p.setBrush(chosen ? QColor(22, 170, 160) : Qt::white);
            p.drawPath(page);
            p.setPen(QPen(chosen ? Qt::white : QColor(70, 140, 200), 1.1, Qt::SolidLine, Qt::RoundCap));
            if (chosen) {
                p.drawPolyline(QPolygonF{QPointF(5.3, 8.8), QPointF(7.6, 11.2), QPointF(11.4, 6.6)});
            } else {
                p.drawLine(QPointF(5, 6.5), QPointF(10, 6.5));
                p.drawLine(QPointF(5, 9), QPointF(11.5, 9));
                p.drawLine(QPointF(5, 11.5), QPointF(11.5, 11.5));
            }
            break;
        }
        default:
            break;
    }
    return img;
}

QImage treeStrip(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    // Index i lands at x = 16 * i, so the five pictures need the catalogue's 80 px width. treeIcon
    // is always drawn at 16 x 16, whatever size s is.
    for (int i = 0; i < 5; ++i) p.drawImage(QPoint(i * 16, 0), treeIcon(QSize(16, 16), i));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Practice window

QImage answerSheet(QSize s, const QString& caption) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(252, 254, 255), QColor(236, 245, 251));
    // A 1 px rule runs down the left edge of the sheet.
    p.fillRect(QRectF(0, 0, 1, s.height()), tone::rule);
    // Counters and legend sit on this card (labels from 22,14 down to the legend at 76..93).
    const QRectF head(6, 5, s.width() - 12, 96);
    roundedFill(p, head, 10, Qt::white, QPen(tone::rule, 1));
    // A 3 px teal bar marks the card's left side, from 10 px below its top for 44 px.
    p.fillRect(QRectF(head.left() + 1, head.top() + 10, 3, 44), tone::teal);
    // The caption is right-aligned in a 60 px box ending 10 px from the right edge, and skipped
    // when empty.
    if (!caption.isEmpty())
        drawLabel(p, QRectF(s.width() - 70, 10, 60, 18), caption, uiFont(12, true), withAlpha(tone::teal, 200),
                  Qt::AlignRight | Qt::AlignVCenter);
    // Dots fill the bottom 90 px and leave 8 px at each side.
    dotGrid(p, QRectF(8, s.height() - 90, s.width() - 16, 80), 16, 1.2, QColor(21, 101, 192, 24));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Dialog surfaces

QImage dialogTitle(QSize s) { return titleBar(s, false); }

QImage dialogBottom(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(240, 247, 252), QColor(222, 236, 246));
    // A rule on row 0 over a white row 1 gives the strip a two-tone top edge.
    p.fillRect(QRectF(0, 0, s.width(), 1), tone::rule);
    p.fillRect(QRectF(0, 1, s.width(), 1), QColor(255, 255, 255));
    return img;
}

QImage notesBackground(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    paperSurface(p, QRectF(QPointF(0, 0), QSizeF(s)));
    // Half-pixel coordinates put each 1 px border on whole pixels, just outside the widget noted
    // on its line.
    frame(p, QRectF(6.5, 6.5, 983, 290), 6);    // question view panel at 8,8 980x287
    frame(p, QRectF(5.5, 298.5, 985, 170), 6);  // borderless memo at 8,301 979x165
    // The hint row sits at y 476 to 502, below the memo frame, which ends at 468.5.
    drawGlyph(p, Glyph::Notes, QRectF(16, 478, 22, 22), tone::teal, 3.4);
    drawLabel(p, QRectF(44, 476, 340, 26), u"笔记保存在本机题库中，可在“学习笔记”中查看"_s, uiFont(13), tone::slate,
              Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

struct FeedbackCategory {
    QString label;
};

QImage feedbackBackground(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    paperSurface(p, QRectF(QPointF(0, 0), QSizeF(s)));
    frame(p, QRectF(8.5, 7.5, 980, 287), 6);      // question view 978x285 at 9,8
    frame(p, QRectF(10.5, 299.5, 444, 166), 8);   // categories
    frame(p, QRectF(466.5, 322.5, 522, 143), 6);  // borderless memo at 472,327 510x133
    drawLabel(p, QRectF(22, 302, 300, 22), u"错误类型（可多选）"_s, uiFont(14, true), tone::navy,
              Qt::AlignLeft | Qt::AlignVCenter);
    drawLabel(p, QRectF(470, 298, 300, 22), u"补充说明"_s, uiFont(14, true), tone::navy,
              Qt::AlignLeft | Qt::AlignVCenter);
    // Check boxes (16x16, no captions) go at x 24 / 236, y 328 + 27*row; the words follow at x + 24.
    const QStringList left{u"图片不显示"_s, u"超出考试大纲"_s, u"不属于本科目"_s, u"陈旧过时试题"_s, u"题干有错别字"_s};
    const QStringList right{u"解析与题干不符"_s, u"解析图片不显示"_s, u"解析与答案不符"_s, u"解析有错别字"_s,
                            u"重复试题"_s};
    for (int i = 0; i < 5; ++i) {
        // Each row is 27 px below the last. The label box starts 3 px above the check box so both
        // share the centre y + 8: the 16 px box spans y to y + 16, the 22 px label y - 3 to y +
        // 19.
        const qreal y = 328 + 27 * i;
        drawLabel(p, QRectF(24 + 24, y - 3, 180, 22), left[i], uiFont(14), tone::ink, Qt::AlignLeft | Qt::AlignVCenter);
        drawLabel(p, QRectF(236 + 24, y - 3, 190, 22), right[i], uiFont(14), tone::ink,
                  Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The divider at x 224 separates the two columns and spans 124 px, from the first row at 328
    // to 452.
    p.fillRect(QRectF(224, 328, 1, 124), tone::rule);
    drawGlyph(p, Glyph::ErrorBook, QRectF(16, 478, 22, 22), tone::coral, 3.4);
    drawLabel(p, QRectF(44, 476, 340, 26), u"感谢您的反馈，我们会尽快核实并修正"_s, uiFont(13), tone::slate,
              Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage searchBackground(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    paperSurface(p, QRectF(QPointF(0, 0), QSizeF(s)));
    // A faint 60 px magnifier watermark sits in the top right at alpha 30. By the note below, the
    // check boxes at window y 144 fall on picture row 110, 8 px below the strip's top at 102.
    drawGlyph(p, Glyph::Search, QRectF(s.width() - 84, 10, 60, 60), QColor(21, 101, 192, 30), 3.0);
    // Soft strip behind the three scope check boxes (window y 144, this picture starts at window y 34).
    roundedFill(p, QRectF(40, 102, 373, 32), 8, QColor(255, 255, 255, 200), QPen(tone::rule, 1));
    return img;
}

QImage smallDialogBackground(QSize s, Glyph glyph, const QString& title, const QString& hint) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    paperSurface(p, r);
    // The header is 56 rows: a horizontal blue-to-teal tint, with a rule on its last row, 55.
    const QRectF head(0, 0, s.width(), 56);
    QLinearGradient g(head.topLeft(), head.topRight());
    g.setColorAt(0, QColor(21, 101, 192, 34));
    g.setColorAt(1, QColor(17, 163, 155, 10));
    p.fillRect(head, g);
    p.fillRect(QRectF(0, 55, s.width(), 1), tone::rule);
    QLinearGradient dg(QPointF(16, 10), QPointF(16, 46));
    dg.setColorAt(0, QColor(46, 150, 220));
    dg.setColorAt(1, QColor(16, 130, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(dg);
    // The disc is 36 px at (14, 10), and the 24 px glyph box at (20, 16) sits 6 px inside it on
    // every side. The title and hint stack at y 8 and y 30, from x 60 to 16 px short of the right
    // edge.
    p.drawEllipse(QRectF(14, 10, 36, 36));
    drawGlyph(p, glyph, QRectF(20, 16, 24, 24), Qt::white, 3.6, QColor(30, 140, 190));
    drawLabel(p, QRectF(60, 8, s.width() - 76, 24), title, uiFont(16, true), tone::navy,
              Qt::AlignLeft | Qt::AlignVCenter);
    drawLabel(p, QRectF(60, 30, s.width() - 76, 18), hint, uiFont(12), tone::slate, Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage dateBackground(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    paperSurface(p, QRectF(QPointF(0, 0), QSizeF(s)));
    QLinearGradient dg(QPointF(0, 10), QPointF(0, 52));
    dg.setColorAt(0, QColor(252, 186, 84));
    dg.setColorAt(1, QColor(232, 128, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(dg);
    // The 30 px calendar box at (16, 16) is centred in the 42 px tile at (10, 10). The rule at x
    // 62 keeps 10 px clear at the top and bottom.
    p.drawRoundedRect(QRectF(10, 10, 42, 42), 10, 10);
    drawGlyph(p, Glyph::Calendar, QRectF(16, 16, 30, 30), Qt::white, 3.4);
    p.fillRect(QRectF(62, 10, 1, s.height() - 20), tone::rule);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Mock exam

QImage examBackdrop(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    brandGradient(p, r);
    // k is half of width / 523, and the decor gets k * 2, so at 1600 wide it is drawn about 3.06
    // times the splash scale. The dot grids, waves and crosses keep fixed pixel sizes.
    const qreal k = s.width() / 523.0 * 0.5;
    brandDecor(p, r, k * 2);
    dotGrid(p, QRectF(40, 40, 240, 160), 22, 1.6, QColor(255, 255, 255, 36));
    dotGrid(p, QRectF(s.width() - 300, s.height() - 240, 260, 180), 22, 1.6, QColor(255, 255, 255, 30));
    wave(p, QRectF(0, s.height() - 170, s.width(), 170), 34, 0.0, QColor(255, 255, 255, 18));
    wave(p, QRectF(0, s.height() - 110, s.width(), 110), 24, 0.15, QColor(120, 230, 220, 28));
    // Cross centres are fractions of the size, so they keep their relative places at any size.
    for (const QPointF c : {QPointF(0.12, 0.7), QPointF(0.86, 0.2), QPointF(0.78, 0.62)})
        crossMark(p, QPointF(c.x() * s.width(), c.y() * s.height()), 60, QColor(255, 255, 255, 18));
    return img;
}

QImage loginCard(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // The card keeps 13 px below it for the shadow. The shadow is inset 10 px at the top and sides
    // and pushed 6 px down, so it shows mainly under the bottom edge.
    const QRectF card(0.5, 0.5, s.width() - 1, s.height() - 13);
    softShadow(p, card.adjusted(10, 10, -10, 0), 14, 12, 120, {0, 6});
    roundedFill(p, card, 14, QColor(250, 253, 255), QPen(QColor(255, 255, 255), 1));
    // Field area hint: a pale strip where the admission number and the buttons go.
    roundedFill(p, QRectF(40, 150, s.width() - 80, 170), 10, QColor(236, 245, 251), QPen(tone::rule, 1));
    // The notice is centred across the full width, 44 px above the card bottom.
    drawLabel(p, QRectF(0, card.bottom() - 44, s.width(), 30), u"本系统为模拟考试环境，成绩仅供练习参考"_s, uiFont(13),
              tone::slate);
    return img;
}

QImage loginHeader(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    // Rounded at the top only: the card's body continues below it.
    QPainterPath rounded;
    // The clip is the rounded rectangle united with a plain rectangle over the last 14 rows, which
    // squares off the bottom corners.
    rounded.addRoundedRect(r, 13, 13);
    QPainterPath square;
    square.addRect(QRectF(0, s.height() - 14, s.width(), 14));
    p.setClipPath(rounded.united(square));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(16, 80, 156));
    g.setColorAt(1, QColor(16, 158, 152));
    p.fillRect(r, g);
    brandDecor(p, r, 0.6);
    // The 64 px emblem is vertically centred: (110 - 64) / 2 = 23 px from the top in the 110-high
    // picture.
    const QRectF emblem(34, (s.height() - 64) / 2.0, 64, 64);
    roundedFill(p, emblem, 16, QColor(255, 255, 255, 235));
    crossMark(p, emblem.center(), 40, QColor(17, 150, 160));
    // The tag sits 26 px from the right and 14 px from the bottom, inside the squared-off part of
    // the clip.
    const QRectF tag(s.width() - 158, s.height() - 40, 132, 26);
    roundedFill(p, tag, 13, QColor(255, 255, 255, 40), QPen(QColor(255, 255, 255, 110), 1));
    drawLabel(p, tag, u"人机对话 · 模拟考场"_s, uiFont(13, true), Qt::white);
    return img;
}

QImage loginTip(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const QRectF face(0.5, 0.5, s.width() - 1, s.height() - 1);
    roundedFill(p, face, face.height() / 2, QColor(255, 248, 232), QPen(QColor(244, 196, 120), 1));
    p.setPen(Qt::NoPen);
    p.setBrush(tone::amber);
    // The 16 px amber dot and the "!" share one box, vertically centred 8 px from the left; the
    // message starts at x 30.
    p.drawEllipse(QRectF(8, (s.height() - 16) / 2.0, 16, 16));
    drawLabel(p, QRectF(8, (s.height() - 16) / 2.0, 16, 16), u"!"_s, uiFont(12, true), Qt::white);
    drawLabel(p, QRectF(30, 0, s.width() - 40, s.height()), u"请核对准考证号后点击“登录考场”"_s, uiFont(13),
              QColor(140, 84, 20), Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

QImage candidatePanel(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const QRectF card(8, 6, s.width() - 16, s.height() - 18);
    softShadow(p, card, 12, 10, 70, {0, 4});
    roundedFill(p, card, 12, Qt::white, QPen(tone::rule, 1));
    QPainterPath clip;
    clip.addRoundedRect(card, 12, 12);
    p.save();
    p.setClipPath(clip);
    QLinearGradient g(card.topLeft(), card.topRight());
    g.setColorAt(0, QColor(21, 101, 192));
    g.setColorAt(1, QColor(17, 163, 155));
    // The 44 px header band is clipped to the card, so its top corners follow the card's rounding.
    // The clip is lifted before the glyph and title are drawn over the band.
    p.fillRect(QRectF(card.left(), card.top(), card.width(), 44), g);
    p.restore();
    drawGlyph(p, Glyph::IdCard, QRectF(card.left() + 14, card.top() + 9, 26, 26), Qt::white, 3.4);
    drawLabel(p, QRectF(card.left() + 48, card.top(), 300, 44), u"考生信息确认"_s, uiFont(17, true), Qt::white,
              Qt::AlignLeft | Qt::AlignVCenter);
    // Eleven row rules, 28 px apart, start 84 px below the card top; in the 540 x 470 picture the
    // last falls on row 370.
    for (int i = 0; i < 11; ++i)
        p.fillRect(QRectF(card.left() + 16, card.top() + 84 + 28 * i, card.width() - 32, 1), QColor(226, 236, 244));
    return img;
}

QImage candidatePhoto(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    const QRectF card(4, 3, s.width() - 8, s.height() - 8);
    softShadow(p, card, 8, 5, 90, {0, 3});
    roundedFill(p, card, 8, Qt::white, QPen(tone::rule, 1));
    const QRectF photo = card.adjusted(10, 10, -10, -10);
    QLinearGradient g(photo.topLeft(), photo.bottomLeft());
    g.setColorAt(0, QColor(214, 232, 246));
    g.setColorAt(1, QColor(176, 206, 230));
    roundedFill(p, photo, 4, g);
    p.save();
    p.setClipRect(photo);
    // The silhouette is two ellipses in one colour. The head is 20% of the photo width in radius,
    // 12% taller than wide, and centred at 40% of the height. The body is centred just below the
    // photo's bottom, and the clip keeps only its upper part.
    const QPointF c(photo.center().x(), photo.top() + photo.height() * 0.40);
    const qreal hr = photo.width() * 0.20;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 156, 190));
    p.drawEllipse(c, hr, hr * 1.12);
    p.drawEllipse(QPointF(c.x(), photo.bottom() + photo.height() * 0.06), photo.width() * 0.42, photo.height() * 0.34);
    p.restore();
    return img;
}

QImage candidateNameplate(QSize s) {
    QImage img = blankImage(s);
    QPainter p(&img);
    prepare(p);
    // The plate leaves 4 px at the sides, 2 at the top and 4 at the bottom.
    const QRectF face(4, 2, s.width() - 8, s.height() - 6);
    QLinearGradient g(face.topLeft(), face.topRight());
    g.setColorAt(0, QColor(21, 101, 192));
    g.setColorAt(1, QColor(17, 163, 155));
    roundedFill(p, face, 8, g);
    drawLabel(p, face, u"考生照片"_s, uiFont(15, true), Qt::white);
    return img;
}

QImage examHeader(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(240, 248, 253), QColor(219, 236, 247));
    dotGrid(p, QRectF(s.width() - 260, 6, 250, s.height() - 12), 12, 1.1, QColor(21, 101, 192, 30));
    // A 4 px teal bar at the left edge and a rule on the bottom row edge the header.
    p.fillRect(QRectF(0, 0, 4, s.height()), tone::teal);
    p.fillRect(QRectF(0, s.height() - 1, s.width(), 1), tone::rule);
    return img;
}

QImage examPaper(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(236, 245, 251), QColor(226, 238, 247));
    // The framed sheet is inset 8 px on every side of the tinted ground.
    const QRectF sheet = r.adjusted(8, 8, -8, -8);
    frame(p, sheet, 6);
    return img;
}

QImage examBottom(QSize s) {
    QImage img = blankImage(s, true);
    QPainter p(&img);
    prepare(p);
    const QRectF r(QPointF(0, 0), QSizeF(s));
    fillVertical(p, r, QColor(244, 249, 253), QColor(216, 232, 244));
    // Uses the same two-row top edge as dialogBottom: a rule, then white.
    p.fillRect(QRectF(0, 0, s.width(), 1), tone::rule);
    p.fillRect(QRectF(0, 1, s.width(), 1), Qt::white);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Registration helpers

void add(QList<Picture>& list, const QString& name, QSize size, const QString& description,
         std::function<QImage(QSize)> draw) {
    // The fifth member is left empty; catalogue fills it only for the .ico entries, which it
    // appends directly.
    list.append(Picture{name, size, description, std::move(draw), {}});
}

const char* stateWord(int i) {
    // Valid only for 0, 1 and 2, the indexes that addStates passes.
    static const char* const words[] = {"normal", "hover", "pressed"};
    return words[i];
}

// 0 maps to Normal, 1 to Hover and every other value to Pressed.
State stateOf(int i) { return i == 0 ? State::Normal : (i == 1 ? State::Hover : State::Pressed); }

// Adds base_1, base_2, base_3 with the given extensions (normal, hover, pressed).
void addStates(QList<Picture>& list, const QString& base, const QStringList& exts, QSize size,
               const QString& description, const std::function<QImage(QSize, State)>& draw) {
    for (int i = 0; i < 3; ++i) {
        // Picture number i + 1 takes extension exts[i], so exts needs at least three entries. For
        // example, imgMin with winExt gives imgMin_1.png, imgMin_2.jpg and imgMin_3.jpg.
        const QString name = base + u'_' + QString::number(i + 1) + u'.' + exts[i];
        // The lambda copies draw and i, so each picture keeps its own state after this loop ends
        // and the caller's draw is gone.
        add(list, name, size, description + u" ("_s + QLatin1StringView(stateWord(i)) + u')',
            [draw, i](QSize s) { return draw(s, stateOf(i)); });
    }
}

}  // namespace

// Entries appear in append order. Several file names share one painter at different sizes, and the
// extension lists are reused across entries.
QList<Picture> catalogue() {
    QList<Picture> list;
    const QStringList png3{u"png"_s, u"png"_s, u"png"_s};

    // Start-up and program icon
    add(list, u"Splash.jpg"_s, {523, 285}, u"splash: product name, subtitle, loading strip"_s, splash);
    // Appended directly because add leaves the size list empty; here the list holds the sizes 32,
    // 16, 48 and 256 named in the description.
    list.append(Picture{u"examora.ico"_s, {256, 256}, u"program icon (16, 32, 48, 256)"_s, appLogo, {32, 16, 48, 256}});
    add(list, u"examora.png"_s, {256, 256}, u"program icon as PNG (window icon)"_s, appLogo);
    // At 28 px appLogo is below both its 32 and 48 thresholds, so this logo is the plain tile with
    // the larger 78% cross.
    add(list, u"logo_title.png"_s, {28, 28}, u"main window title-bar logo (Image4)"_s, appLogo);

    // Message box
    list.append(Picture{u"MInfo.ico"_s,
                        {48, 48},
                        u"information box small icon (32, 16, 48)"_s,
                        [](QSize s) { return messageIcon(s, BoxKind::Info); },
                        {32, 16, 48}});
    // At 64 px the information icon gets the shadow, ring and highlight that sizes below 32 leave
    // out.
    add(list, u"MInfo.png"_s, {64, 64}, u"information box large icon"_s,
        [](QSize s) { return messageIcon(s, BoxKind::Info); });
    list.append(Picture{u"MQuestion.ico"_s,
                        {48, 48},
                        u"confirmation box small icon (32, 16, 48)"_s,
                        [](QSize s) { return messageIcon(s, BoxKind::Question); },
                        {32, 16, 48}});
    add(list, u"MQuestion.png"_s, {64, 64}, u"confirmation box large icon"_s,
        [](QSize s) { return messageIcon(s, BoxKind::Question); });
    add(list, u"msg_caption.png"_s, {477, 33}, u"message box caption band rbg1 (stretch)"_s, messageCaption);
    add(list, u"msg_body.png"_s, {477, 161}, u"message box middle background rbg2 (stretch)"_s, messageBody);
    add(list, u"msg_band.png"_s, {477, 98}, u"message box button band rbg3, dark to hot-light blue"_s, messageBand);
    addStates(list, u"msg_yes"_s, png3, {120, 35}, u"imgYes “确定”"_s,
              [](QSize s, State st) { return wordButton(s, u"确定"_s, Look::Primary, st); });
    addStates(list, u"msg_cancel"_s, png3, {120, 35}, u"imgCancel “取消”"_s,
              [](QSize s, State st) { return wordButton(s, u"取消"_s, Look::Secondary, st); });
    addStates(list, u"msg_no"_s, png3, {120, 35}, u"imgNo “否”"_s,
              [](QSize s, State st) { return wordButton(s, u"否"_s, Look::Neutral, st); });
    // closeCorner already has the (QSize, State) signature, so it is passed as is.
    addStates(list, u"msg_close"_s, png3, {27, 22}, u"message box / dialog close button, transparent"_s, closeCorner);

    // Main window title bar and window buttons
    add(list, u"title_bar.png"_s, {1033, 34}, u"title bar background Img_Right / imgTop (stretch)"_s,
        [](QSize s) { return titleBar(s, true); });
    // Window buttons are png when normal and jpg for hover and pressed.
    const QStringList winExt{u"png"_s, u"jpg"_s, u"jpg"_s};
    addStates(list, u"imgMin"_s, winExt, {27, 22}, u"minimise button"_s,
              [](QSize s, State st) { return windowButton(s, WinGlyph::Min, st); });
    addStates(list, u"imgMax"_s, winExt, {27, 22}, u"maximise button"_s,
              [](QSize s, State st) { return windowButton(s, WinGlyph::Max, st); });
    addStates(list, u"imgClose"_s, winExt, {27, 22}, u"close button (red on hover)"_s,
              [](QSize s, State st) { return windowButton(s, WinGlyph::Close, st); });
    // The same maximise picture is written under both spellings of the name.
    for (const QString& name : {u"max1.png"_s, u"Max1.png"_s})
        add(list, name, {27, 22}, u"imgMax after restoring: maximise glyph"_s,
            [](QSize s) { return windowButton(s, WinGlyph::Max, State::Normal); });
    add(list, u"max2.png"_s, {27, 22}, u"imgMax after maximising: restore glyph"_s,
        [](QSize s) { return windowButton(s, WinGlyph::Restore, State::Normal); });

    // Toolbar
    add(list, u"toolbar_bg.png"_s, {1033, 113}, u"toolbar background pnlTool (stretch)"_s, toolbarBackground);
    // width sets each button's picture width: 110 for the first tool and 111 for the rest; the
    // height is always 113, matching toolbarBand's fixed rows.
    struct Tool {
        QString control;
        Glyph glyph;
        QString label;
        int width;
    };
    const QList<Tool> tools{
        {u"Img_HomePage"_s, Glyph::Home, u"首页"_s, 110},
        {u"Img_KaoSTK"_s, Glyph::Book, u"章节练习"_s, 111},
        {u"Img_KaoSTG"_s, Glyph::Clipboard, u"考试大纲"_s, 111},
        {u"Img_MySC"_s, Glyph::Star, u"我的收藏"_s, 111},
        {u"ImgPeopleMachine"_s, Glyph::Monitor, u"模拟考试"_s, 111},
        {u"Img_ProblemSearch"_s, Glyph::Search, u"试题搜索"_s, 111},
        {u"Img_ErrorProblem"_s, Glyph::ErrorBook, u"错题本"_s, 111},
        {u"Img_SoftUpdate"_s, Glyph::Upgrade, u"软件升级"_s, 111},
    };
    const QStringList jpg3{u"jpg"_s, u"jpg"_s, u"jpg"_s};
    // Each lambda copies its Tool, so the glyph and label outlive the tools list.
    for (const Tool& t : tools)
        addStates(list, t.control, jpg3, {t.width, 113}, u"toolbar “"_s + t.label + u"”"_s,
                  [t](QSize s, State st) { return toolbarButton(s, t.glyph, t.label, st); });

    // Home panel
    add(list, u"home_bg.png"_s, {1033, 526}, u"home panel background rzpnlMain_Home (stretch)"_s, homeBackground);
    // practiceCard already takes (QSize, State) and is passed directly.
    addStates(list, u"home_practice"_s, png3, {400, 210}, u"Img_Mnks large “章节练习” card"_s, practiceCard);
    struct Tile {
        QString base;
        Glyph glyph;
        QString label;
        QColor accent;
        QString control;
    };
    // base names the files, while control only feeds the description.
    const QList<Tile> tiles{
        {u"home_notes"_s, Glyph::Notes, u"学习笔记"_s, tone::teal, u"img_study_notes"_s},
        {u"home_backup"_s, Glyph::Backup, u"数据备份"_s, tone::blue, u"Image1"_s},
        {u"home_restore"_s, Glyph::Restore, u"数据恢复"_s, QColor(92, 100, 210), u"Image12"_s},
        {u"home_online"_s, Glyph::Library, u"在线题库"_s, tone::sky, u"on_line_problem"_s},
        {u"home_phone"_s, Glyph::Phone, u"手机学习"_s, tone::amber, u"Img_phone"_s},
        {u"home_report"_s, Glyph::Chart, u"学习报告"_s, tone::teal, u"Img_report"_s},
    };
    for (const Tile& t : tiles)
        addStates(list, t.base, png3, {150, 110}, t.control + u" tile “"_s + t.label + u"”"_s,
                  [t](QSize s, State st) { return homeTile(s, t.glyph, t.label, t.accent, st); });
    addStates(list, u"home_site"_s, png3, {140, 38}, u"Image14 link “官方网站”"_s,
              [](QSize s, State st) { return linkPill(s, u"官方网站"_s, st); });
    addStates(list, u"home_field"_s, png3, {140, 38}, u"Image15 link “考试专栏”"_s,
              [](QSize s, State st) { return linkPill(s, u"考试专栏"_s, st); });
    add(list, u"home_sep_v.png"_s, {2, 200}, u"vertical separator Image10 (stretch in height)"_s, separator);
    add(list, u"home_sep_h.png"_s, {400, 2}, u"horizontal separator Image17 (stretch in width)"_s, separator);
    add(list, u"home_countdown_bg.png"_s, {400, 96}, u"countdown card behind the days label"_s, countdownPanel);
    add(list, u"countdown_before.png"_s, {160, 48}, u"imgImg_WenZi: calendar + “距离考试还有”"_s, countdownBefore);
    add(list, u"countdown_after.png"_s, {40, 48}, u"Image13: “天”"_s, countdownAfter);

    // Trees
    for (int i = 0; i < 5; ++i) {
        // what[i] gives the description for tree_i.png, and i is captured by value so each picture
        // draws its own index.
        static const char* const what[] = {"root book", "folder (closed)", "folder (open)", "page",
                                           "page, selected (check)"};
        add(list, u"tree_"_s + QString::number(i) + u".png"_s, {16, 16},
            u"tree picture "_s + QString::number(i) + u": "_s + QLatin1StringView(what[i]),
            [i](QSize s) { return treeIcon(s, i); });
    }
    // The strip repeats the five tree pictures in index order at 16 px each.
    add(list, u"tree_strip.png"_s, {80, 16}, u"tree pictures 0..4 side by side, 16 px each"_s, treeStrip);

    // Practice window
    add(list, u"practice_sheet_bg.png"_s, {220, 645}, u"practice answer sheet background Image1 (stretch)"_s,
        [](QSize s) { return answerSheet(s, u"答题卡"_s); });

    // Dialogs
    add(list, u"dlg_title.png"_s, {800, 34}, u"title strip of own-drawn dialogs (stretch)"_s, dialogTitle);
    add(list, u"dlg_bottom.png"_s, {600, 44}, u"bottom button strip of dialogs (stretch)"_s, dialogBottom);
    addStates(list, u"dlg_ok"_s, png3, {98, 33}, u"dialog button “确定”"_s,
              [](QSize s, State st) { return wordButton(s, u"确定"_s, Look::Primary, st, 7, std::nullopt, 15); });
    addStates(list, u"dlg_cancel"_s, png3, {98, 33}, u"dialog button “取消”"_s,
              [](QSize s, State st) { return wordButton(s, u"取消"_s, Look::Secondary, st, 7, std::nullopt, 15); });
    // An empty label at the default 16 px font leaves just the button face.
    addStates(list, u"dlg_btn"_s, png3, {98, 33}, u"blank dialog button face (border-image)"_s,
              [](QSize s, State st) { return wordButton(s, QString(), Look::Secondary, st, 7); });
    add(list, u"notes_bg.png"_s, {997, 514}, u"notes window background"_s, notesBackground);
    add(list, u"feedback_bg.png"_s, {997, 514}, u"error feedback background with the ten category words"_s,
        feedbackBackground);
    add(list, u"search_bg.png"_s, {450, 210}, u"search window background below the 34 px title"_s, searchBackground);
    add(list, u"backup_bg.png"_s, {400, 200}, u"backup window background, header “数据备份”"_s, [](QSize s) {
        return smallDialogBackground(s, Glyph::Backup, u"数据备份"_s, u"将题库与学习记录备份到文件"_s);
    });
    add(list, u"restore_bg.png"_s, {398, 199}, u"restore window background, header “数据恢复”"_s, [](QSize s) {
        return smallDialogBackground(s, Glyph::Restore, u"数据恢复"_s, u"从备份文件恢复题库与学习记录"_s);
    });
    add(list, u"setdate_bg.png"_s, {389, 63}, u"exam date window background, calendar at left"_s, dateBackground);

    // Mock exam
    add(list, u"exam_login_bg.jpg"_s, {1600, 900}, u"login and candidate card background (stretch)"_s, examBackdrop);
    add(list, u"exam_login_card.png"_s, {760, 400}, u"login Image2: white card"_s, loginCard);
    add(list, u"exam_login_header.png"_s, {758, 110}, u"login Image3: header band of the card"_s, loginHeader);
    add(list, u"exam_login_tip.png"_s, {300, 28}, u"login Image4: hint strip"_s, loginTip);
    addStates(list, u"exam_btn_login"_s, png3, {100, 36}, u"RzBitBtn1 “登录考场”"_s,
              [](QSize s, State st) { return wordButton(s, u"登录考场"_s, Look::Primary, st, 8, std::nullopt, 15); });
    addStates(list, u"exam_btn_exit"_s, png3, {100, 36}, u"RzBitBtn2 “退出考场”"_s,
              [](QSize s, State st) { return wordButton(s, u"退出考场"_s, Look::Secondary, st, 8, std::nullopt, 15); });
    add(list, u"exam_card_panel.png"_s, {540, 470}, u"candidate card Image4: information panel"_s, candidatePanel);
    add(list, u"exam_card_photo.png"_s, {200, 240}, u"candidate card Image2: photo frame"_s, candidatePhoto);
    add(list, u"exam_card_nameplate.png"_s, {200, 40}, u"candidate card Image3: “考生照片” plate"_s,
        candidateNameplate);
    // Glyph buttons use wordButton's grouped glyph-and-label layout. This one keeps the default 16
    // px font, while the start button uses 15.
    addStates(list, u"exam_card_back"_s, png3, {110, 40}, u"candidate card SpeedButton1 “返回”"_s,
              [](QSize s, State st) { return wordButton(s, u"返回"_s, Look::Secondary, st, 8, Glyph::ArrowLeft); });
    addStates(list, u"exam_card_start"_s, png3, {110, 40}, u"candidate card SpeedButton2 “开始考试”"_s,
              [](QSize s, State st) { return wordButton(s, u"开始考试"_s, Look::Primary, st, 8, Glyph::Check, 15); });
    add(list, u"exam_header_bg.png"_s, {1600, 64}, u"exam window header pnl7 (stretch)"_s, examHeader);
    add(list, u"exam_question_bg.png"_s, {1200, 700}, u"exam window question area Image3 (stretch)"_s, examPaper);
    add(list, u"exam_bottom_bg.png"_s, {1600, 56}, u"exam window bottom bar pnl8 (stretch)"_s, examBottom);
    add(list, u"exam_sheet_bg.png"_s, {219, 760}, u"exam answer sheet background (stretch)"_s,
        [](QSize s) { return answerSheet(s, u"答题卡"_s); });
    struct ExamButton {
        QString base;
        QString label;
        Glyph glyph;
        Look look;
        QString control;
    };
    const QList<ExamButton> examButtons{
        {u"exam_prev"_s, u"上一题"_s, Glyph::ArrowLeft, Look::Secondary, u"btn_Prev"_s},
        {u"exam_next"_s, u"下一题"_s, Glyph::ArrowRight, Look::Primary, u"btn_Next"_s},
        {u"exam_calc"_s, u"计算器"_s, Glyph::Calculator, Look::Secondary, u"btn3"_s},
        {u"exam_submit"_s, u"交卷"_s, Glyph::Send, Look::Warm, u"btn5"_s},
    };
    // Each exam button pairs a glyph with its label and look at 104 x 38. On that size the face is
    // 33.5 px high and the glyph 60% of it, 20.1 px.
    for (const ExamButton& b : examButtons)
        addStates(list, b.base, png3, {104, 38}, b.control + u" “"_s + b.label + u"”"_s,
                  [b](QSize s, State st) { return wordButton(s, b.label, b.look, st, 8, b.glyph, 15); });
    return list;
}

}  // namespace picgen
