#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

#include <functional>

// Draws a widget with a soft shadow of its own shape and, optionally, an
// underlay painted behind it; both may reach outside the widget's rectangle
// (onto its parent), as glows and shadows do.
class SoftShadowEffect : public QGraphicsEffect {
public:
    using Underlay = std::function<void(QPainter&, const QRectF& sourceRect)>;

    explicit SoftShadowEffect(QObject* parent = nullptr);

    void setShadow(const QColor& color, double radius, QPointF offset);
    QColor shadowColor() const { return color_; }
    double shadowRadius() const { return radius_; }
    QPointF shadowOffset() const { return offset_; }

    // `reach`: how far the underlay may paint beyond the source on each side.
    void setUnderlay(Underlay underlay, double reach);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QColor color_ = Qt::transparent;
    double radius_ = 0;
    QPointF offset_;
    Underlay underlay_;
    double underlayReach_ = 0;
};
