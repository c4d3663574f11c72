#include "design/Painting.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Control points of the smooth corner, in multiples of the radius, from the
// corner along each edge (a close fit of the usual continuous corner curve).
constexpr double kExtent = 1.52866483;

void addSmoothCorner(QPainterPath& path, QPointF corner, QPointF alongIn, QPointF alongOut, double r)
{
    // alongIn points from the corner back along the incoming edge, alongOut
    // along the outgoing one (unit vectors).
    auto at = [&](double in, double out) { return corner + alongIn * (in * r) + alongOut * (out * r); };
    path.lineTo(at(kExtent, 0));
    path.cubicTo(at(1.08849323, 0), at(0.86840689, 0), at(0.66993427, 0.06549600));
    path.lineTo(at(0.63149399, 0.07491100));
    path.cubicTo(at(0.37282392, 0.16906013), at(0.16906013, 0.37282401), at(0.07491176, 0.63149399));
    path.cubicTo(at(0, 0.86840701), at(0, 1.08849299), at(0, kExtent));
}

std::vector<float> gaussianKernel(double sigma)
{
    const int half = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> kernel(size_t(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[size_t(i + half)] = float(w);
        sum += w;
    }
    for (float& w : kernel)
        w = float(w / sum);
    return kernel;
}

} // namespace

namespace Painting {

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (!rect.isValid() || rect.isEmpty())
        return path;
    const double shortSide = std::min(rect.width(), rect.height());
    const double r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, shortSide / 2);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    if (r * kExtent > shortSide / 2) {
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const QPointF right(1, 0), left(-1, 0), down(0, 1), up(0, -1);
    path.moveTo(rect.left() + r * kExtent, rect.top());
    addSmoothCorner(path, rect.topRight(), left, down, r);
    addSmoothCorner(path, rect.bottomRight(), up, left, r);
    addSmoothCorner(path, rect.bottomLeft(), right, up, r);
    addSmoothCorner(path, rect.topLeft(), down, right, r);
    path.closeSubpath();
    return path;
}

QPainterPath circle(const QRectF& rect)
{
    QPainterPath path;
    const double d = std::min(rect.width(), rect.height());
    if (d > 0)
        path.addEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
    return path;
}

void strokeInnerBorder(QPainter& painter, const std::function<QPainterPath(const QRectF&)>& shape, const QRectF& rect,
                       double width, const QBrush& brush)
{
    if (width <= 0)
        return;
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (inner.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(brush, width);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape(inner));
    painter.restore();
}

QLinearGradient verticalGradient(const QRectF& rect, const QGradientStops& stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setStops(stops);
    return gradient;
}

QLinearGradient horizontalGradient(const QRectF& rect, const QGradientStops& stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setStops(stops);
    return gradient;
}

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(std::clamp(opacity, 0.0, 1.0))); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(std::clamp(opacity, 0.0, 1.0))); }

qreal devicePixelRatio(const QPainter& painter)
{
    // A widget rendered into an image paints through a redirection: the
    // engine's device is where the pixels go.
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device)
        device = painter.device();
    return device ? std::max<qreal>(1.0, device->devicePixelRatioF()) : 1.0;
}

QImage makeLayer(const QRectF& rect, qreal ratio)
{
    const QSize pixels(std::max(1, int(std::ceil(rect.width() * ratio))),
                       std::max(1, int(std::ceil(rect.height() * ratio))));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    return layer;
}

QImage shadowOf(const QImage& layer, const QColor& color, double radius, double* margin)
{
    const qreal ratio = layer.devicePixelRatio();
    const double sigma = std::max(0.01, radius / 2 * ratio);
    const std::vector<float> kernel = gaussianKernel(sigma);
    const int half = int(kernel.size() / 2);
    const int w = layer.width() + 2 * half;
    const int h = layer.height() + 2 * half;
    if (margin)
        *margin = half / ratio;

    const QImage source = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<float> alpha(size_t(w) * size_t(h), 0.f);
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[size_t(y + half) * size_t(w) + size_t(x + half)] = float(qAlpha(row[x])) / 255.f;
    }
    std::vector<float> pass(alpha.size(), 0.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -half; k <= half; ++k) {
                const int xx = x + k;
                if (xx >= 0 && xx < w)
                    sum += alpha[size_t(y) * size_t(w) + size_t(xx)] * kernel[size_t(k + half)];
            }
            pass[size_t(y) * size_t(w) + size_t(x)] = sum;
        }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(ratio);
    const QColor rgb = color.toRgb();
    const float ca = float(rgb.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -half; k <= half; ++k) {
                const int yy = y + k;
                if (yy >= 0 && yy < h)
                    sum += pass[size_t(yy) * size_t(w) + size_t(x)] * kernel[size_t(k + half)];
            }
            const float a = std::clamp(sum * ca, 0.f, 1.f);
            row[x] = qRgba(int(std::lround(rgb.redF() * a * 255)), int(std::lround(rgb.greenF() * a * 255)),
                           int(std::lround(rgb.blueF() * a * 255)), int(std::lround(a * 255)));
        }
    }
    return shadow;
}

void drawWithShadow(QPainter& painter, const QRectF& bounds, const QColor& color, double radius, QPointF offset,
                    const std::function<void(QPainter&)>& content)
{
    if (color.alpha() == 0 || radius <= 0) {
        content(painter);
        return;
    }
    const qreal ratio =
        devicePixelRatio(painter) * std::max<qreal>(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
    QImage layer = makeLayer(bounds, ratio);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.translate(-bounds.topLeft());
        content(layerPainter);
    }
    double margin = 0;
    const QImage shadow = shadowOf(layer, color, radius, &margin);
    painter.drawImage(bounds.topLeft() + offset - QPointF(margin, margin), shadow);
    painter.drawImage(bounds.topLeft(), layer);
}

void applyHorizontalFadeMask(QImage& layer, const QRectF& layerRect, const QRectF& box, double leading, double trailing)
{
    const double width = std::max(1e-6, box.width());
    const double a = std::clamp(leading / width, 0.0, 1.0);
    const double b = std::clamp(1.0 - trailing / width, a, 1.0);
    QLinearGradient ramp(QPointF(box.left(), 0), QPointF(box.right(), 0));
    ramp.setColorAt(0, Qt::transparent);
    ramp.setColorAt(a, Qt::black);
    ramp.setColorAt(b, Qt::black);
    ramp.setColorAt(1, Qt::transparent);

    // Outside the box the mask is clear, so nothing of the layer is kept there.
    QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(layer.devicePixelRatio());
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.translate(-layerRect.topLeft());
        maskPainter.fillRect(box, ramp);
    }
    QPainter painter(&layer);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), mask);
}

} // namespace Painting
