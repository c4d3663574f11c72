#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ImageProbe {

// Paints the widget at its current size into an image of the given pixel ratio.
QImage render(QWidget& widget, qreal devicePixelRatio = 2.0);
// The same over black: a translucent view as it shows on a dark desktop.
QImage renderOnBlack(QWidget& widget);
// Pixel at a point in device-independent pixels.
QColor at(const QImage& image, QPointF point);
bool near(const QColor& a, const QColor& b, int tolerance = 8);
// Mean of |a - b| over all channels, 0 to 255; images of other sizes give 255.
double meanDifference(const QImage& a, const QImage& b);
// The bounding box (in image pixels) of pixels that differ from `background`.
QRect contentBounds(const QImage& image, const QColor& background, int tolerance = 24);

} // namespace ImageProbe
