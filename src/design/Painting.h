#pragma once

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

// Drawing pieces shared by the views: shapes, inner borders, gradients,
// layers with masks and soft shadows. Sizes are device-independent pixels.
namespace Painting {

// A rounded rectangle with smooth ("continuous") corners: the curve eases
// into the straight edges. Where the sides are too short for that, it falls
// back to circular corners limited to half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
QPainterPath circle(const QRectF& rect);

// A stroke laid inside the edge of a shape: `shape` draws the shape in a
// rectangle; the border is its outline in the rectangle shrunk by half the
// width, stroked with that width.
void strokeInnerBorder(QPainter& painter, const std::function<QPainterPath(const QRectF&)>& shape, const QRectF& rect,
                       double width, const QBrush& brush);

QLinearGradient verticalGradient(const QRectF& rect, const QGradientStops& stops);
QLinearGradient horizontalGradient(const QRectF& rect, const QGradientStops& stops);

QColor white(double opacity);
QColor black(double opacity);

// An offscreen layer covering `rect` at the painter's device pixel ratio.
QImage makeLayer(const QRectF& rect, qreal devicePixelRatio);
qreal devicePixelRatio(const QPainter& painter);

// The layer's alpha, blurred like a shadow of the given radius (a Gaussian
// with sigma = radius / 2) and filled with `color`; the image is grown by the
// blur on every side. `margin` receives that growth in device-independent px.
QImage shadowOf(const QImage& layer, const QColor& color, double radius, double* margin = nullptr);

// Paints `content` (in the painter's coordinates, within `bounds`) with a soft
// shadow behind it. Without shadow (no radius or a clear colour) it paints
// straight through.
void drawWithShadow(QPainter& painter, const QRectF& bounds, const QColor& color, double radius, QPointF offset,
                    const std::function<void(QPainter&)>& content);

// Keeps the layer only where the horizontal ramp is opaque: transparent to
// opaque over `leading` px from the left of `box`, opaque in the middle, and
// opaque to transparent over `trailing` px at its right.
void applyHorizontalFadeMask(QImage& layer, const QRectF& layerRect, const QRectF& box, double leading,
                             double trailing);

} // namespace Painting
