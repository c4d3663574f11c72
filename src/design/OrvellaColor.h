#pragma once

#include <QColor>

// The shared palette of the program's windows: a dark, slightly green base,
// the brand green, white text levels and faint white surfaces. Each colour
// is made once, on first use.
namespace OrvellaColor {

const QColor& windowBase();
const QColor& brand();
const QColor& brandDeep();
const QColor& textPrimary();
const QColor& textSecondary();
const QColor& textMuted();
const QColor& surface();
const QColor& surfaceHover();
// The base as a window's own background colour (the same colour as windowBase).
const QColor& nsWindowBase();

} // namespace OrvellaColor
