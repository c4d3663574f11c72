#pragma once

#include <memory>

class QWindow;

// How the floating widget's window sits on the desktop: a small tool window
// that never takes the keyboard, on every desktop, above the other windows
// while the user wants it so.
class WidgetWindowHints {
public:
    virtual ~WidgetWindowHints() = default;

    // Before the window is first shown.
    virtual void apply(QWindow& window, bool above) = 0;
    // Above the other windows or not. A shown window asks the window manager
    // to change it in place; a hidden one starts with it when shown.
    virtual void setAbove(QWindow& window, bool above) = 0;
    // Whether a pointer button is held anywhere on the desktop: while the
    // window manager moves or resizes the window it keeps the pointer, so
    // the window sees no release of its own.
    virtual bool isPointerButtonDown() = 0;

    // EWMH and ICCCM hints on Qt's own X connection. Off X it does nothing.
    static std::unique_ptr<WidgetWindowHints> createX11();
};
