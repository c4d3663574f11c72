#include "platform/KeyEventPoster.h"

#include <QByteArray>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/X11ErrorTrap.h"

namespace {

class X11KeyEventPoster final : public KeyEventPoster {
public:
    explicit X11KeyEventPoster(const QString& displayName)
    {
        const QByteArray name = displayName.toLocal8Bit();
        display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }
    ~X11KeyEventPoster() override
    {
        if (display_)
            XCloseDisplay(display_);
    }

    bool postMediaKey(MediaKey key, Phase phase) override
    {
        if (!display_)
            return false;
        const KeySym keysym = key == MediaKey::playPause ? XF86XK_AudioPlay
            : key == MediaKey::next                     ? XF86XK_AudioNext
                                                        : XF86XK_AudioPrev;
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0)
            return false;
        X11ErrorTrap trap(display_);
        XTestFakeKeyEvent(display_, code, phase == Phase::down ? True : False, CurrentTime);
        return !trap.failedSinceLastCheck();
    }

private:
    Display* display_ = nullptr;
};

} // namespace

std::unique_ptr<KeyEventPoster> KeyEventPoster::createX11(const QString& displayName)
{
    return std::make_unique<X11KeyEventPoster>(displayName);
}
