#pragma once

// Xlib's default error handler ends the process; calls whose failure is an
// answer (a grab another client holds, a window that went away) run inside
// a trap instead. Only in src/platform .cpp files, after the X11 headers.
#include <X11/Xlib.h>

#include <mutex>

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to process everything sent so far and tells
    // whether any of it failed since the trap was set or last asked.
    bool failedSinceLastCheck();

private:
    static int record(Display* display, XErrorEvent* event);

    std::lock_guard<std::mutex> lock_;
    Display* display_;
    XErrorHandler previous_;
};
