#pragma once

#include <QPainterPath>
#include <QRectF>

#include <functional>

// A shape of any kind that can be inset: the buttons fill their background
// in one, a circle for play/pause and a rounded rectangle for the others.
class AnyShape {
public:
    using PathFunction = std::function<QPainterPath(const QRectF&)>;

    explicit AnyShape(PathFunction path)
        : path_(std::move(path))
    {}

    static AnyShape circle();
    static AnyShape continuousRoundedRect(double radius);

    // The shape in `rect` shrunk by the inset on every side.
    QPainterPath path(const QRectF& rect) const;
    AnyShape inset(double amount) const;
    double insetAmount() const { return inset_; }

private:
    PathFunction path_;
    double inset_ = 0;
};
