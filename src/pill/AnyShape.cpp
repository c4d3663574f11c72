#include "pill/AnyShape.h"

#include "design/Painting.h"

AnyShape AnyShape::circle() { return AnyShape(&Painting::circle); }

AnyShape AnyShape::continuousRoundedRect(double radius)
{
    return AnyShape([radius](const QRectF& rect) { return Painting::continuousRoundedRect(rect, radius); });
}

QPainterPath AnyShape::path(const QRectF& rect) const
{
    const QRectF shrunk = rect.adjusted(inset_, inset_, -inset_, -inset_);
    if (shrunk.width() < 0 || shrunk.height() < 0)
        return {};
    return path_(shrunk);
}

AnyShape AnyShape::inset(double amount) const
{
    AnyShape copy = *this;
    copy.inset_ += amount;
    return copy;
}
