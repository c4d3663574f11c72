#include "support/ImageProbe.h"

#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace ImageProbe {

QImage render(QWidget& widget, qreal devicePixelRatio)
{
    const QSize size = widget.size();
    QImage image(
        QSize(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    widget.ensurePolished();
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage renderOnBlack(QWidget& widget)
{
    const QImage layer = render(widget);
    QImage out(layer.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(layer.devicePixelRatio());
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.drawImage(QPointF(), layer);
    return out;
}

QColor at(const QImage& image, QPointF point)
{
    const qreal r = image.devicePixelRatio();
    const QPoint p(int(point.x() * r), int(point.y() * r));
    if (!image.rect().contains(p))
        return {};
    return image.pixelColor(p);
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            total += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return total / (3.0 * x.width() * x.height());
}

QRect contentBounds(const QImage& image, const QColor& background, int tolerance)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixelColor(x, y), background, tolerance))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace ImageProbe
