#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The frosted backdrop of the floating panels. Nothing here blurs what lies
// behind the window, so each material is a plain translucent dark fill.
struct OrvellaGlassBackdrop {
    enum class Material { popover, hudWindow };
    enum class BlendingMode { behindWindow, withinWindow };

    Material material = Material::popover;
    BlendingMode blendingMode = BlendingMode::behindWindow;

    QColor fillColor() const;
    // Fills whatever rectangle the parent gives it.
    void paint(QPainter& painter, const QRectF& rect) const;
};
