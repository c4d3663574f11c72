#include "platform/X11ErrorTrap.h"

namespace {
std::mutex trapMutex;
Display* trappedDisplay = nullptr;
int trappedErrors = 0;
XErrorHandler outerHandler = nullptr;
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
    : lock_(trapMutex)
    , display_(display)
{
    XSync(display_, False);
    trappedDisplay = display_;
    trappedErrors = 0;
    previous_ = XSetErrorHandler(&X11ErrorTrap::record);
    outerHandler = previous_;
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trappedDisplay = nullptr;
    outerHandler = nullptr;
}

bool X11ErrorTrap::failedSinceLastCheck()
{
    XSync(display_, False);
    const bool failed = trappedErrors > 0;
    trappedErrors = 0;
    return failed;
}

int X11ErrorTrap::record(Display* display, XErrorEvent* event)
{
    if (display == trappedDisplay) {
        ++trappedErrors;
        return 0;
    }
    // Another connection's error is not ours to swallow.
    return outerHandler ? outerHandler(display, event) : 0;
}
