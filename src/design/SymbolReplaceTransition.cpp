#include "design/SymbolReplaceTransition.h"

#include "design/SystemSymbol.h"

#include <QPainter>

#include <algorithm>

SymbolReplaceTransition::SymbolReplaceTransition(QString symbol, std::function<void()> onChange)
    : symbol_(std::move(symbol))
    , progress_(1.0, std::move(onChange))
{}

void SymbolReplaceTransition::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    outgoing_ = symbol_;
    symbol_ = symbol;
    progress_.set(0.0);
    progress_.animateTo(1.0, EaseCurve::easeInOut(kDuration));
}

void SymbolReplaceTransition::show(const QString& symbol)
{
    symbol_ = symbol;
    outgoing_.reset();
    progress_.set(1.0);
}

void SymbolReplaceTransition::draw(QPainter& painter, QPointF centre, double pointSize, QFont::Weight weight,
                                   const QColor& color)
{
    if (outgoing_ && !progress_.isAnimating())
        outgoing_.reset();
    const double p = std::clamp(progress(), 0.0, 1.0);
    auto drawScaled = [&](const QString& name, double scale, double opacity, double rise) {
        if (opacity <= 0 || scale <= 0)
            return;
        QColor faded = color;
        faded.setAlphaF(float(color.alphaF() * opacity));
        painter.save();
        painter.translate(centre + QPointF(0, rise));
        painter.scale(scale, scale);
        SystemSymbol::draw(painter, name, QPointF(0, 0), pointSize, weight, faded);
        painter.restore();
    };
    if (outgoing_) {
        // The old glyph is gone by mid-way; the new one takes the whole time.
        const double out = std::clamp(p * 2, 0.0, 1.0);
        drawScaled(*outgoing_, 1.0 - 0.5 * out, 1.0 - out, 0);
    }
    drawScaled(symbol_, 0.5 + 0.5 * p, p, (1.0 - p) * pointSize * 0.6);
}
