#pragma once

#include <QRectF>

// The floating widget's window as WidgetManager drives it. The manager makes
// one through its window factory each time the widget is shown, holds it
// alone, and drops it right after close() when the widget is hidden; tests
// put a fake in its place.
//
// Frames are in the saved-frame convention: origin at the bottom left of the
// primary screen, y growing upward, in points. The window converts them to
// the desktop's coordinates itself.
class AbstractWidgetWindow {
public:
    virtual ~AbstractWidgetWindow() = default;

    // Above normal windows when true, the normal level when false; changes
    // the live window, never re-creates it.
    virtual void applyAlwaysOnTop(bool on) = 0;
    // Shows the window in front without taking the keyboard focus or
    // activating the application.
    virtual void orderFront() = 0;
    // Takes the window off the screen. It must not destroy itself: dropping
    // the manager's reference ends it.
    virtual void close() = 0;
    // Moves and sizes the window with an animation; the window then saves
    // its new frame as it does after every move.
    virtual void setFrameAnimated(const QRectF& frame) = 0;
};
