#include "design/SoftShadowEffect.h"

#include "design/Painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SoftShadowEffect::SoftShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{}

void SoftShadowEffect::setShadow(const QColor& color, double radius, QPointF offset)
{
    color_ = color;
    radius_ = std::max(0.0, radius);
    offset_ = offset;
    updateBoundingRect();
    update();
}

void SoftShadowEffect::setUnderlay(Underlay underlay, double reach)
{
    underlay_ = std::move(underlay);
    underlayReach_ = std::max(0.0, reach);
    updateBoundingRect();
    update();
}

QRectF SoftShadowEffect::boundingRectFor(const QRectF& rect) const
{
    // A Gaussian with sigma = radius / 2 has faded out by about 1.5 radii.
    const double blur = std::ceil(radius_ * 1.5);
    QRectF shadow = rect.adjusted(-blur, -blur, blur, blur).translated(offset_);
    const QRectF underlay = rect.adjusted(-underlayReach_, -underlayReach_, underlayReach_, underlayReach_);
    return rect.united(shadow).united(underlay);
}

void SoftShadowEffect::draw(QPainter* painter)
{
    QPoint pixmapOffset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &pixmapOffset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const qreal ratio = source.devicePixelRatio();
    const QRectF sourceRect(pixmapOffset, QSizeF(source.size()) / ratio);

    if (underlay_) {
        painter->save();
        underlay_(*painter, sourceBoundingRect(Qt::LogicalCoordinates));
        painter->restore();
    }
    if (color_.alpha() > 0 && radius_ > 0) {
        double margin = 0;
        const QImage shadow = Painting::shadowOf(source.toImage(), color_, radius_, &margin);
        painter->drawImage(sourceRect.topLeft() + offset_ - QPointF(margin, margin), shadow);
    }
    painter->drawPixmap(sourceRect.topLeft(), source);
}
