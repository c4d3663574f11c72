#pragma once

class QWidget;

// Puts `hosting` into `window` as the view that fills it, in place of any
// content it had. There is no behind-window glass here: the window keeps the
// background colour, flags and opacity its caller gave it.
void installLiquidGlassBackdrop(QWidget& window, QWidget* hosting);

// The view that fills the window, if one was installed.
QWidget* windowContentView(const QWidget& window);
