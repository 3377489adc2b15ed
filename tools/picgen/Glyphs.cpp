/*
 * Icons drawn as vector strokes on a 48×48 design grid. drawGlyph translates and scales the
 * painter so that grid fills the box, sets a round-capped pen in the given colour, and then draws
 * the chosen icon in a switch. The icons are built from lines, rounded rectangles, ellipses and
 * paths, with helpers for stars, open polylines, arrowed arcs and the database-with-badge pair.
 * Most outlines get a translucent "soft" fill of the same colour. Everything sits inside one
 * save/restore, so the caller's painter state is unchanged afterwards.
 */
#include "Glyphs.h"

#include "Canvas.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace picgen {

namespace {

// Ten vertices 36° apart alternate between outer and inner radii. They start at -90°, which points
// straight up because y grows downwards. With centre (24,25.5) and outer radius 19, the first
// point is (24,6.5).
QPainterPath starPath(QPointF c, qreal outer, qreal inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// Draws an open polyline: the last point is not joined back to the first.
void polyline(QPainter& p, std::initializer_list<QPointF> pts) { p.drawPolyline(QPolygonF(QList<QPointF>(pts))); }

void arrowArc(QPainter& p, const QRectF& circle, qreal startDeg, qreal spanDeg, qreal head) {
    QPainterPath arc;
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, spanDeg);
    p.drawPath(arc);
    // Direction of travel at the end of a counter-clockwise arc, in screen coordinates.
    const qreal end = qDegreesToRadians(startDeg + spanDeg);
    const QPointF c = circle.center();
    const qreal rad = circle.width() / 2;
    // Qt arc angles run counter-clockwise on screen with y pointing down, so the sine term is
    // subtracted. dir is the derivative of (cos, -sin): the tangent for counter-clockwise travel.
    // The triangle's tip sits head units ahead of the arc end and its base spans head units to
    // each side.
    const QPointF tip(c.x() + rad * qCos(end), c.y() - rad * qSin(end));
    const QPointF dir(-qSin(end), -qCos(end));
    const QPointF side(-dir.y(), dir.x());
    p.save();
    // The head is filled in the stroke colour with no outline, so it matches the arc without
    // thickening.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF{tip + dir * head, tip + side * head, tip - side * head});
    p.restore();
}

// Draws a cylinder: the top ellipse, two sides and two lower curves. The right side stops at y=26
// and the lowest curve sweeps only 90°, from the left to the bottom, which leaves the lower right
// clear for the badge circle at (35,35).
void database(QPainter& p) {
    p.drawEllipse(QRectF(7, 5, 28, 10));
    p.drawLine(QPointF(7, 10), QPointF(7, 34));
    p.drawLine(QPointF(35, 10), QPointF(35, 26));
    QPainterPath mid;
    // Sweeping 180° from the left passes through the bottom to the right, which traces the lower
    // half of the ellipse.
    mid.arcMoveTo(QRectF(7, 17, 28, 10), 180);
    mid.arcTo(QRectF(7, 17, 28, 10), 180, 180);
    p.drawPath(mid);
    QPainterPath low;
    low.arcMoveTo(QRectF(7, 29, 28, 10), 180);
    low.arcTo(QRectF(7, 29, 28, 10), 180, 90);
    p.drawPath(low);
}

// A filled circle with an up or down arrow. It is outlined in the knockout colour at 0.8 of the
// weight, which separates it from the cylinder strokes it overlaps.
void badge(QPainter& p, const QColor& color, const QColor& knockout, qreal weight, bool up) {
    p.save();
    p.setPen(QPen(knockout, weight * 0.8));
    p.setBrush(color);
    p.drawEllipse(QPointF(35, 35), 10, 10);
    p.setPen(QPen(knockout, weight * 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (up) {
        p.drawLine(QPointF(35, 41), QPointF(35, 29.5));
        polyline(p, {{30.5, 34}, {35, 29.5}, {39.5, 34}});
    } else {
        p.drawLine(QPointF(35, 29), QPointF(35, 40.5));
        polyline(p, {{30.5, 36}, {35, 40.5}, {39.5, 36}});
    }
    p.restore();
}

}  // namespace

void drawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& color, qreal weight, const QColor& knockout) {
    p.save();
    p.translate(box.topLeft());
    // The pen is not cosmetic, so weight is in grid units and strokes scale with the box. A box
    // that is not square stretches the icon.
    p.scale(box.width() / 48.0, box.height() / 48.0);
    QPen pen(color, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Alpha is scaled to 60/255 of the colour's own alpha with integer arithmetic: 255 becomes 60
    // and 128 becomes 30.
    const QColor soft = withAlpha(color, color.alpha() * 60 / 255);

    // There is no default branch, so a value with no case draws nothing.
    switch (g) {
        case Glyph::Home:
            polyline(p, {{5, 24}, {24, 8}, {43, 24}});
            polyline(p, {{11, 20}, {11, 41}, {37, 41}, {37, 20}});
            p.drawRoundedRect(QRectF(20, 28, 8, 13), 1.5, 1.5);
            break;
        case Glyph::Book: {
            QPainterPath left;
            left.moveTo(24, 13);
            left.cubicTo(19, 9, 11, 9, 5, 11);
            left.lineTo(5, 37);
            left.cubicTo(11, 35, 19, 35, 24, 39);
            left.closeSubpath();
            QPainterPath right;
            right.moveTo(24, 13);
            right.cubicTo(29, 9, 37, 9, 43, 11);
            right.lineTo(43, 37);
            right.cubicTo(37, 35, 29, 35, 24, 39);
            right.closeSubpath();
            // Both pages are filled; the tick on the right page and the lines on the left are then
            // stroked without fill.
            p.setBrush(soft);
            p.drawPath(left);
            p.drawPath(right);
            p.setBrush(Qt::NoBrush);
            polyline(p, {{28.5, 24}, {32, 28}, {39, 19}});
            p.drawLine(QPointF(10, 19), QPointF(19, 19.5));
            p.drawLine(QPointF(10, 26), QPointF(19, 26.5));
            break;
        }
        case Glyph::Clipboard:
            p.drawRoundedRect(QRectF(10, 8, 28, 34), 4, 4);
            // The clip is drawn after the board and filled solid, so it covers the board's top
            // edge.
            p.setBrush(color);
            p.drawRoundedRect(QRectF(17, 4.5, 14, 7), 2, 2);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(17, 21), QPointF(32, 21));
            p.drawLine(QPointF(17, 28), QPointF(32, 28));
            p.drawLine(QPointF(17, 35), QPointF(26, 35));
            break;
        case Glyph::Star:
            p.setBrush(soft);
            p.drawPath(starPath({24, 25.5}, 19, 8));
            break;
        case Glyph::Monitor:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(5, 7, 38, 26), 3.5, 3.5);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(24, 33), QPointF(24, 40));
            p.drawLine(QPointF(15, 41), QPointF(33, 41));
            polyline(p, {{16, 20}, {21.5, 25.5}, {32, 14.5}});
            break;
        case Glyph::Search:
            p.setBrush(soft);
            p.drawEllipse(QPointF(21, 21), 13, 13);
            // A thicker handle than the lens outline keeps it visible at small sizes.
            p.setPen(QPen(color, weight * 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(31, 31), QPointF(41, 41));
            break;
        case Glyph::ErrorBook:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(9, 5, 30, 38), 3.5, 3.5);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(16, 5), QPointF(16, 43));
            p.drawLine(QPointF(23, 15), QPointF(33, 25));
            p.drawLine(QPointF(33, 15), QPointF(23, 25));
            p.drawLine(QPointF(23, 34), QPointF(33, 34));
            break;
        case Glyph::Upgrade:
            // The arc runs from 115° through 290° and ends at 405°, which equals 45°. The 70° gap
            // at the top is left for the arrowhead. At this size the tip lands at about (36,12),
            // heading up and to the left.
            arrowArc(p, QRectF(7, 7, 34, 34), 115, 290, weight * 1.3);
            p.drawLine(QPointF(24, 32), QPointF(24, 16));
            polyline(p, {{18, 22}, {24, 16}, {30, 22}});
            break;
        case Glyph::Notes:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(7, 5, 26, 36), 3.5, 3.5);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(13, 14), QPointF(27, 14));
            p.drawLine(QPointF(13, 21), QPointF(27, 21));
            p.drawLine(QPointF(13, 28), QPointF(20, 28));
            // The pencil is drawn in local coordinates after moving to (34,31) and rotating 55°
            // counter-clockwise. save/restore confines that transform to the pencil.
            p.save();
            p.translate(34, 31);
            p.rotate(-55);
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(-10, -3.2, 17, 6.4), 1.2, 1.2);
            p.drawPolygon(QPolygonF{QPointF(8.5, -3.2), QPointF(14, 0), QPointF(8.5, 3.2)});
            p.restore();
            break;
        case Glyph::Backup:
            database(p);
            // Backup and Restore differ only in the badge arrow's direction.
            badge(p, color, knockout, weight, true);
            break;
        case Glyph::Restore:
            database(p);
            badge(p, color, knockout, weight, false);
            break;
        case Glyph::Globe:
            p.setBrush(soft);
            p.drawEllipse(QPointF(24, 24), 17, 17);
            p.setBrush(Qt::NoBrush);
            // A narrower ellipse inside the full circle gives the meridians.
            p.drawEllipse(QPointF(24, 24), 7.5, 17);
            p.drawLine(QPointF(7, 24), QPointF(41, 24));
            p.drawLine(QPointF(10, 15.5), QPointF(38, 15.5));
            p.drawLine(QPointF(10, 32.5), QPointF(38, 32.5));
            break;
        case Glyph::Phone:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(13, 4, 22, 40), 4.5, 4.5);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(21, 38), QPointF(27, 38));
            p.drawLine(QPointF(21, 9.5), QPointF(27, 9.5));
            break;
        case Glyph::Calendar: {
            p.drawRoundedRect(QRectF(6, 10, 36, 32), 4, 4);
            // The header is a union of a rounded rectangle and a plain strip over its lower half.
            // This gives rounded top corners and square bottom corners where it meets the body.
            // The rings that follow are still stroked with the pen.
            p.setBrush(color);
            QPainterPath top;
            top.addRoundedRect(QRectF(6, 10, 36, 9), 4, 4);
            QPainterPath base;
            base.addRect(QRectF(6, 15, 36, 4));
            p.drawPath(top.united(base));
            p.drawLine(QPointF(16, 5), QPointF(16, 13));
            p.drawLine(QPointF(32, 5), QPointF(32, 13));
            // The pen is dropped before the 3×2 grid of day dots so that they stay at their given
            // radius.
            p.setPen(Qt::NoPen);
            for (qreal y : {27.0, 35.0})
                for (qreal x : {15.0, 24.0, 33.0}) p.drawEllipse(QPointF(x, y), 2.2, 2.2);
            break;
        }
        case Glyph::Calculator:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(10, 4, 28, 40), 4, 4);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(15, 9, 18, 8), 1.5, 1.5);
            // The 3×3 keys are filled dots with no outline.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            for (qreal y : {24.0, 31.0, 38.0})
                for (qreal x : {17.0, 24.0, 31.0}) p.drawEllipse(QPointF(x, y), 2.1, 2.1);
            break;
        case Glyph::ArrowLeft:
            p.drawLine(QPointF(38, 24), QPointF(11, 24));
            polyline(p, {{22, 12}, {10, 24}, {22, 36}});
            break;
        case Glyph::ArrowRight:
            p.drawLine(QPointF(10, 24), QPointF(37, 24));
            polyline(p, {{26, 12}, {38, 24}, {26, 36}});
            break;
        case Glyph::Send: {
            QPainterPath plane;
            plane.moveTo(5, 22);
            plane.lineTo(43, 7);
            plane.lineTo(33, 41);
            plane.lineTo(23, 29);
            plane.closeSubpath();
            p.setBrush(soft);
            p.drawPath(plane);
            // This fold line divides the plane's outline into two wings.
            p.drawLine(QPointF(23, 29), QPointF(43, 7));
            break;
        }
        case Glyph::Person: {
            p.setBrush(soft);
            p.drawEllipse(QPointF(24, 16), 8.5, 8.5);
            QPainterPath body;
            body.moveTo(8, 43);
            // The body path is left open, but the soft brush still fills it as if it were closed.
            body.cubicTo(8, 31, 16, 28, 24, 28);
            body.cubicTo(32, 28, 40, 31, 40, 43);
            p.drawPath(body);
            break;
        }
        case Glyph::Cross: {
            QPainterPath a;
            a.addRoundedRect(QRectF(18, 6, 12, 36), 3, 3);
            QPainterPath b;
            b.addRoundedRect(QRectF(6, 18, 36, 12), 3, 3);
            // Drawing the union as one shape keeps a translucent colour from doubling where the
            // bars cross.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(a.united(b));
            break;
        }
        case Glyph::Check:
            polyline(p, {{11, 25}, {20, 34}, {37, 14}});
            break;
        case Glyph::IdCard:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(4, 9, 40, 30), 4, 4);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(16, 21), 4.5, 4.5);
            // drawArc takes angles in sixteenths of a degree; 0 to 180×16 is the upper half, which
            // forms the shoulders.
            p.drawArc(QRectF(9, 27, 14, 10), 0, 180 * 16);
            p.drawLine(QPointF(27, 19), QPointF(38, 19));
            p.drawLine(QPointF(27, 25), QPointF(38, 25));
            p.drawLine(QPointF(27, 31), QPointF(34, 31));
            break;
        case Glyph::Library:
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(6, 8, 9, 34), 2, 2);
            p.drawRoundedRect(QRectF(17, 8, 9, 34), 2, 2);
            p.save();
            p.translate(35, 25);
            // The third book leans about 14° counter-clockwise around its own centre at (35,25).
            p.rotate(-14);
            p.drawRoundedRect(QRectF(-4.5, -17, 9, 34), 2, 2);
            p.restore();
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(9, 15), QPointF(12, 15));
            p.drawLine(QPointF(20, 15), QPointF(23, 15));
            break;
        case Glyph::Chart:
            // Bars on an axis with a rising line over them.
            p.drawLine(QPointF(6, 6), QPointF(6, 42));
            p.drawLine(QPointF(6, 42), QPointF(43, 42));
            p.setBrush(soft);
            p.drawRoundedRect(QRectF(11, 28, 7, 14), 1.5, 1.5);
            p.drawRoundedRect(QRectF(22, 21, 7, 21), 1.5, 1.5);
            p.drawRoundedRect(QRectF(33, 14, 7, 28), 1.5, 1.5);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(12, 20), QPointF(24, 13), QPointF(36, 7)}));
            break;
    }
    // This restores the transform and pen that were set up at entry.
    p.restore();
}

}  // namespace picgen
