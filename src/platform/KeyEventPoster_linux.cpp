#include "platform/KeyEventPoster.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <vector>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
            : key == MediaKey::next                      ? XF86XK_AudioNext
                                                         : XF86XK_AudioPrev;
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0)
            return false;
        // Typed while Super or Shift of the hot key are still down, a media
        // key would reach its listeners as a different chord; it waits for
        // them, in order behind what already waits.
        if (pending_.empty())
            waitingSince_.start();
        pending_.push_back({code, phase == Phase::down});
        flushWhenModifiersAreUp();
        return true;
    }

private:
    static constexpr int kModifierWaitMs = 1000;
    static constexpr int kPollMs = 10;

    struct Pending {
        KeyCode code;
        bool down;
    };

    // Keys of Shift, Ctrl, Alt, Super and the like that are down now; the
    // lock keys do not count.
    std::vector<KeyCode> heldModifiers() const
    {
        std::vector<KeyCode> held;
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        XModifierKeymap* map = XGetModifierMapping(display_);
        if (!map)
            return held;
        const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
        for (int index = 0; index < 8; ++index) {
            if (index == LockMapIndex)
                continue;
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode code = map->modifiermap[index * map->max_keypermod + k];
                if (code != 0 && code != numLock && (keys[code / 8] & (1 << (code % 8))))
                    held.push_back(code);
            }
        }
        XFreeModifiermap(map);
        return held;
    }

    void releaseHeldModifiers()
    {
        for (const KeyCode code : heldModifiers())
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }

    void flushWhenModifiersAreUp()
    {
        if (pending_.empty())
            return;
        if (!heldModifiers().empty()) {
            if (waitingSince_.elapsed() < kModifierWaitMs) {
                if (!retry_) {
                    retry_ = std::make_unique<QTimer>();
                    retry_->setSingleShot(true);
                    retry_->setInterval(kPollMs);
                    QObject::connect(retry_.get(), &QTimer::timeout, retry_.get(),
                                     [this] { flushWhenModifiersAreUp(); });
                }
                retry_->start();
                return;
            }
            // Held for long: let go of them on the server's side instead.
            releaseHeldModifiers();
        }
        X11ErrorTrap trap(display_);
        for (const Pending& key : pending_)
            XTestFakeKeyEvent(display_, key.code, key.down ? True : False, CurrentTime);
        pending_.clear();
        trap.failedSinceLastCheck();
    }

    Display* display_ = nullptr;
    std::deque<Pending> pending_;
    QElapsedTimer waitingSince_;
    std::unique_ptr<QTimer> retry_;
};

} // namespace

std::unique_ptr<KeyEventPoster> KeyEventPoster::createX11(const QString& displayName)
{
    return std::make_unique<X11KeyEventPoster>(displayName);
}
