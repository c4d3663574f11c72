#include "panels/OrvellaGlassBackdrop.h"

#include <QPainter>

QColor OrvellaGlassBackdrop::fillColor() const
{
    // Dark like the vibrant-dark look of both materials; the HUD is darker.
    switch (material) {
    case Material::hudWindow:
        return QColor(18, 18, 20, 214);
    case Material::popover:
        break;
    }
    return QColor(40, 40, 44, 199);
}

void OrvellaGlassBackdrop::paint(QPainter& painter, const QRectF& rect) const { painter.fillRect(rect, fillColor()); }
