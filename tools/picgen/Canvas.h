#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace picgen {

// The house palette: deep blues for frames and bars, teal for accents, pale ice for working areas.
namespace tone {
inline const QColor deep{8, 42, 82};
inline const QColor navy{11, 60, 110};
inline const QColor blue{21, 101, 192};
inline const QColor sky{33, 142, 206};
inline const QColor teal{17, 163, 155};
inline const QColor mint{92, 214, 200};
inline const QColor ice{234, 244, 250};
inline const QColor paper{249, 252, 254};
inline const QColor ink{31, 45, 61};
inline const QColor slate{92, 110, 130};
inline const QColor amber{244, 163, 40};
inline const QColor coral{226, 72, 78};
inline const QColor green{46, 170, 98};
inline const QColor rule{196, 220, 234};
}  // namespace tone

enum class State { Normal, Hover, Pressed };

QColor withAlpha(QColor c, int alpha);
QColor mix(const QColor& a, const QColor& b, qreal t);

// Transparent (or opaque white) ARGB image ready for painting.
QImage blankImage(QSize size, bool opaque = false);
void prepare(QPainter& p);

// Picks the CJK family once; warns when it has to fall back.
void chooseFontFamily();
QString fontFamily();
QFont uiFont(int pixelSize, bool bold = false);

void fillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);
void fillVertical(QPainter& p, const QRectF& r, const QColor& top, const QColor& mid, const QColor& bottom);
void roundedFill(QPainter& p, const QRectF& r, qreal radius, const QBrush& brush, const QPen& pen = Qt::NoPen);
// Fake blur: stacked translucent rounded rectangles growing outwards.
void softShadow(QPainter& p, const QRectF& r, qreal radius, int spread, int alpha, QPointF offset = {0, 2});
void glow(QPainter& p, QPointF centre, qreal radius, const QColor& c);
void gloss(QPainter& p, const QRectF& r, qreal radius, int alpha);
void dotGrid(QPainter& p, const QRectF& r, qreal pitch, qreal dot, const QColor& c);

// Draws text inside r, shrinking the font until it fits the width; optional drop shadow.
void drawLabel(QPainter& p, const QRectF& r, const QString& text, QFont font, const QColor& color,
               int flags = Qt::AlignCenter, const QColor& shadow = QColor());

// The band shared by every title bar, so window buttons cut from it match the bar exactly.
void paintTitleBand(QPainter& p, const QRectF& r, qreal bandTop, qreal bandHeight = 34);

}  // namespace picgen
