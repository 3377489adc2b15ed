#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace picgen {

// Line icons drawn on a 48-unit grid and scaled into any box.
enum class Glyph {
    Home,
    Book,
    Clipboard,
    Star,
    Monitor,
    Search,
    ErrorBook,
    Upgrade,
    Notes,
    Backup,
    Restore,
    Globe,
    Phone,
    Calendar,
    Calculator,
    ArrowLeft,
    ArrowRight,
    Send,
    Person,
    Cross,
    Check,
    IdCard,
    Library,
    Chart,
};

// weight is the stroke width in grid units; knockout colours the inside of badges.
void drawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& color, qreal weight = 3.2,
               const QColor& knockout = Qt::white);

}  // namespace picgen
