#include "design/OrvellaColor.h"

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

namespace OrvellaColor {

const QColor& windowBase()
{
    static const QColor color = QColor::fromRgbF(0.058f, 0.066f, 0.066f, 1.0f);
    return color;
}

const QColor& brand()
{
    static const QColor color = QColor::fromRgbF(0.2f, 0.84f, 0.5f, 1.0f);
    return color;
}

const QColor& brandDeep()
{
    static const QColor color = QColor::fromRgbF(0.13f, 0.62f, 0.36f, 1.0f);
    return color;
}

const QColor& textPrimary()
{
    static const QColor color = white(1.0);
    return color;
}

const QColor& textSecondary()
{
    static const QColor color = white(0.6);
    return color;
}

const QColor& textMuted()
{
    static const QColor color = white(0.4);
    return color;
}

const QColor& surface()
{
    static const QColor color = white(0.04);
    return color;
}

const QColor& surfaceHover()
{
    static const QColor color = white(0.07);
    return color;
}

const QColor& nsWindowBase()
{
    static const QColor color = QColor::fromRgbF(0.058f, 0.066f, 0.066f, 1.0f);
    return color;
}

} // namespace OrvellaColor
