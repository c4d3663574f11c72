#include "platform/GlobalHotKeys.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <map>
#include <set>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/KeyPositions.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11KeysymText.h"

namespace {

class X11GlobalHotKeys final : public GlobalHotKeys {
public:
    explicit X11GlobalHotKeys(const QString& displayName)
    {
        const QByteArray name = displayName.toLocal8Bit();
        display_ = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        if (!display_)
            return;
        root_ = DefaultRootWindow(display_);
        readModifierMap();
        // Held keys then repeat as presses without releases, which are dropped.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display_, True, &supported);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    }

    ~X11GlobalHotKeys() override
    {
        notifier_.reset();
        if (!display_)
            return;
        if (suspended_ == 0)
            for (const auto& [ref, grab] : grabs_)
                ungrab(grab);
        XCloseDisplay(display_);
    }

    void installHandler(Handler handler) override { handler_ = std::move(handler); }

    std::optional<Ref> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId hotKey) override
    {
        if (!display_)
            return std::nullopt;
        Grab grab;
        grab.keycode = keycodeOnThisKeyboard(keyCode);
        if (grab.keycode == 0)
            return std::nullopt;
        grab.modifiers = xModifiers(modifiers);
        grab.hotKey = hotKey;
        for (const auto& [ref, held] : grabs_)
            if (held.keycode == grab.keycode && held.modifiers == grab.modifiers)
                return std::nullopt; // a second grab of the same chord would silently replace the first
        bool refused = false;
        {
            X11ErrorTrap trap(display_);
            for (const unsigned int variant : lockVariants())
                XGrabKey(display_, grab.keycode, grab.modifiers | variant, root_, False, GrabModeAsync, GrabModeAsync);
            refused = trap.failedSinceLastCheck();
        }
        if (refused || suspended_ > 0)
            ungrab(grab); // none of the variants stays half-grabbed; while suspended the check is all
        if (refused) {
            drainSoon();
            return std::nullopt;
        }
        const Ref ref = nextRef_++;
        grabs_.emplace(ref, grab);
        drainSoon();
        return ref;
    }

    void unregisterHotKey(Ref ref) override
    {
        const auto found = grabs_.find(ref);
        if (found == grabs_.end())
            return;
        if (suspended_ == 0)
            ungrab(found->second);
        armed_.erase(found->second.keycode);
        grabs_.erase(found);
        drainSoon();
    }

    void suspend() override
    {
        if (!display_ || suspended_++ > 0)
            return;
        for (const auto& [ref, grab] : grabs_)
            ungrab(grab);
        armed_.clear();
        XSync(display_, False);
        drainSoon();
    }

    void resume() override
    {
        if (!display_ || suspended_ == 0 || --suspended_ > 0)
            return;
        for (const auto& [ref, grab] : grabs_) {
            bool refused = false;
            {
                X11ErrorTrap trap(display_);
                for (const unsigned int variant : lockVariants())
                    XGrabKey(display_, grab.keycode, grab.modifiers | variant, root_, False, GrabModeAsync,
                             GrabModeAsync);
                refused = trap.failedSinceLastCheck();
            }
            if (refused)
                ungrab(grab); // taken by another client meanwhile
        }
        drainSoon();
    }

    std::optional<QString> keyLabel(std::uint32_t keyCode) override
    {
        if (!display_)
            return std::nullopt;
        const KeyCode keycode = keycodeOnThisKeyboard(keyCode);
        if (keycode == 0)
            return std::nullopt;
        // Read afresh: the layout may have changed since the last call.
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        XkbDescPtr keyboard = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        if (!keyboard)
            return std::nullopt;
        KeySym keysym = NoSymbol;
        const int groups = XkbKeyNumGroups(keyboard, keycode);
        if (groups > 0) {
            const int group = state.group < groups ? state.group : 0;
            keysym = XkbKeySymEntry(keyboard, keycode, 0, group);
        }
        XkbFreeKeyboard(keyboard, 0, True);
        drainSoon();
        return x11KeyCapText(keysym);
    }

private:
    struct Grab {
        KeyCode keycode = 0;
        unsigned int modifiers = 0;
        HotKeyId hotKey;
    };

    // The keycode of a stored code's position, when this keyboard has a
    // key there.
    KeyCode keycodeOnThisKeyboard(std::uint32_t keyCode) const
    {
        const auto keycode = KeyPositions::x11Keycode(keyCode);
        int minimum = 0;
        int maximum = 0;
        XDisplayKeycodes(display_, &minimum, &maximum);
        if (!keycode || int(*keycode) < minimum || int(*keycode) > maximum)
            return 0;
        return KeyCode(*keycode);
    }

    void readModifierMap()
    {
        superMask_ = Mod4Mask;
        altMask_ = Mod1Mask;
        numLockMask_ = Mod2Mask;
        XModifierKeymap* map = XGetModifierMapping(display_);
        if (!map)
            return;
        const auto maskOf = [&](KeySym keysym) -> unsigned int {
            const KeyCode code = XKeysymToKeycode(display_, keysym);
            if (code == 0)
                return 0;
            for (int index = 0; index < 8; ++index)
                for (int k = 0; k < map->max_keypermod; ++k)
                    if (map->modifiermap[index * map->max_keypermod + k] == code)
                        return 1u << index;
            return 0;
        };
        if (const unsigned int mask = maskOf(XK_Super_L))
            superMask_ = mask;
        if (const unsigned int mask = maskOf(XK_Alt_L))
            altMask_ = mask;
        if (const unsigned int mask = maskOf(XK_Num_Lock))
            numLockMask_ = mask;
        XFreeModifiermap(map);
    }

    unsigned int xModifiers(std::uint32_t carbon) const
    {
        unsigned int mask = 0;
        if (carbon & kCommand)
            mask |= superMask_;
        if (carbon & kShift)
            mask |= ShiftMask;
        if (carbon & kOption)
            mask |= altMask_;
        if (carbon & kControl)
            mask |= ControlMask;
        return mask;
    }

    // A grab matches one exact modifier state, so the chord is grabbed again
    // with Caps Lock and Num Lock on.
    std::set<unsigned int> lockVariants() const { return {0u, LockMask, numLockMask_, LockMask | numLockMask_}; }

    void ungrab(const Grab& grab)
    {
        X11ErrorTrap trap(display_);
        for (const unsigned int variant : lockVariants())
            XUngrabKey(display_, grab.keycode, grab.modifiers | variant, root_);
    }

    // Replies read while waiting for the server may have queued events that
    // the socket will not announce again.
    void drainSoon()
    {
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    }

    void readEvents()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                readModifierMap();
                continue;
            }
            if (event.type == KeyRelease) {
                pressed_.erase(event.xkey.keycode);
                // The grab ends with this release: only now may the command
                // type keys that others should receive.
                const auto armed = armed_.find(event.xkey.keycode);
                if (armed == armed_.end())
                    continue;
                const HotKeyId hotKey = armed->second;
                armed_.erase(armed);
                if (handler_)
                    handler_(hotKey);
                continue;
            }
            if (event.type != KeyPress)
                continue;
            if (!pressed_.insert(event.xkey.keycode).second)
                continue; // key repeat while held
            const unsigned int state =
                event.xkey.state & (ShiftMask | ControlMask | superMask_ | altMask_) & ~numLockMask_;
            for (const auto& [ref, grab] : grabs_) {
                if (grab.keycode == event.xkey.keycode && grab.modifiers == state) {
                    armed_[grab.keycode] = grab.hotKey;
                    break;
                }
            }
        }
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    unsigned int superMask_ = 0;
    unsigned int altMask_ = 0;
    unsigned int numLockMask_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    Handler handler_;
    std::map<Ref, Grab> grabs_;
    std::set<unsigned int> pressed_;
    // Chords pressed and not yet released, by keycode.
    std::map<unsigned int, HotKeyId> armed_;
    Ref nextRef_ = 1;
    int suspended_ = 0;
};

} // namespace

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::createX11(const QString& displayName)
{
    return std::make_unique<X11GlobalHotKeys>(displayName);
}
