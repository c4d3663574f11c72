#include "design/OrvellaAppIcon.h"

#include "design/OrvellaColor.h"
#include "design/Painting.h"
#include "design/SoftShadowEffect.h"
#include "design/SystemSymbol.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kGlowScale = 1.15;
constexpr double kGlowBlur = 28;

QColor brandAt(double opacity)
{
    QColor color = OrvellaColor::brand();
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

OrvellaAppIcon::OrvellaAppIcon(QWidget* parent)
    : OrvellaAppIcon(kDefaultSize, parent)
{}

OrvellaAppIcon::OrvellaAppIcon(double size, QWidget* parent)
    : QWidget(parent)
    , size_(std::isfinite(size) && size > 0 ? size : kDefaultSize)
    , effect_(new SoftShadowEffect(this))
{
    const int edge = int(std::lround(size_));
    setFixedSize(edge, edge);
    effect_->setShadow(Painting::black(0.45), 16, QPointF(0, 8));
    effect_->setUnderlay([this](QPainter& painter, const QRectF& source) { paintGlow(painter, source); },
                         (size_ * kGlowScale - size_) / 2 + kGlowBlur * 1.5);
    setGraphicsEffect(effect_);
}

void OrvellaAppIcon::paintGlow(QPainter& painter, const QRectF& source)
{
    // The blur is costly and depends only on the size and the pixel ratio.
    const double edge = size_ * kGlowScale;
    const qreal ratio = Painting::devicePixelRatio(painter);
    if (glow_.isNull() || glowRatio_ != ratio) {
        const QRectF circle(0, 0, edge, edge);
        QImage layer = Painting::makeLayer(circle, ratio);
        {
            QPainter layerPainter(&layer);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            layerPainter.fillPath(Painting::circle(circle), Qt::black);
        }
        glow_ = Painting::shadowOf(layer, brandAt(0.18), kGlowBlur, &glowMargin_);
        glowRatio_ = ratio;
    }
    const QPointF corner = source.center() - QPointF(edge / 2 + glowMargin_, edge / 2 + glowMargin_);
    painter.drawImage(corner, glow_);
}

QSize OrvellaAppIcon::sizeHint() const
{
    const int edge = int(std::lround(size_));
    return {edge, edge};
}

void OrvellaAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, size_, size_);
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        // Fitted into the square, keeping its aspect ratio.
        const qreal ratio = Painting::devicePixelRatio(painter);
        const QSize pixels(int(std::ceil(size_ * ratio)), int(std::ceil(size_ * ratio)));
        const QPixmap image = icon.pixmap(pixels);
        if (!image.isNull()) {
            QSizeF fitted = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatio);
            const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.drawPixmap(target, image, QRectF(image.rect()));
            return;
        }
    }
    painter.fillPath(Painting::continuousRoundedRect(square, size_ * 0.22), OrvellaColor::surface());
    SystemSymbol::draw(painter, QStringLiteral("waveform"), square.center(), size_ * 0.55, QFont::DemiBold,
                       OrvellaColor::brand());
}
