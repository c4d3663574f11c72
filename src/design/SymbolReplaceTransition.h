#pragma once

#include "design/AnimatedValue.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// Swaps one symbol for another as a replacement in the "off, up" manner: the
// old glyph shrinks and fades away where it stands, the new one rises into
// place from below while it grows and fades in.
class SymbolReplaceTransition {
public:
    static constexpr double kDuration = 0.3;

    explicit SymbolReplaceTransition(QString symbol, std::function<void()> onChange = {});

    const QString& symbol() const { return symbol_; }
    const std::optional<QString>& outgoing() const { return outgoing_; }
    bool isAnimating() const { return progress_.isAnimating(); }
    double progress() const { return outgoing_ ? progress_.value() : 1.0; }

    // A different name starts the replacement; the same name changes nothing.
    void setSymbol(const QString& symbol);
    // Shows the symbol at once, without a transition.
    void show(const QString& symbol);
    void draw(QPainter& painter, QPointF centre, double pointSize, QFont::Weight weight, const QColor& color);

private:
    QString symbol_;
    std::optional<QString> outgoing_;
    AnimatedValue progress_;
};
