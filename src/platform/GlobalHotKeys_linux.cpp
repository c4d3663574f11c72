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

#include "platform/X11ErrorTrap.h"

namespace {

// The stored key codes are macOS virtual key codes (positions on a US ANSI
// keyboard); X grabs need the keysym found at that position.
KeySym keysymForVirtualKeyCode(std::uint32_t code)
{
    static const std::map<std::uint32_t, KeySym> table = {
        {0, XK_a},          {1, XK_s},          {2, XK_d},           {3, XK_f},           {4, XK_h},
        {5, XK_g},          {6, XK_z},          {7, XK_x},           {8, XK_c},           {9, XK_v},
        {11, XK_b},         {12, XK_q},         {13, XK_w},          {14, XK_e},          {15, XK_r},
        {16, XK_y},         {17, XK_t},         {18, XK_1},          {19, XK_2},          {20, XK_3},
        {21, XK_4},         {22, XK_6},         {23, XK_5},          {24, XK_equal},      {25, XK_9},
        {26, XK_7},         {27, XK_minus},     {28, XK_8},          {29, XK_0},          {30, XK_bracketright},
        {31, XK_o},         {32, XK_u},         {33, XK_bracketleft}, {34, XK_i},         {35, XK_p},
        {36, XK_Return},    {37, XK_l},         {38, XK_j},          {39, XK_apostrophe}, {40, XK_k},
        {41, XK_semicolon}, {42, XK_backslash}, {43, XK_comma},      {44, XK_slash},      {45, XK_n},
        {46, XK_m},         {47, XK_period},    {48, XK_Tab},        {49, XK_space},      {50, XK_grave},
        {51, XK_BackSpace}, {53, XK_Escape},    {64, XK_F17},        {65, XK_KP_Decimal}, {67, XK_KP_Multiply},
        {69, XK_KP_Add},    {75, XK_KP_Divide}, {76, XK_KP_Enter},   {78, XK_KP_Subtract}, {79, XK_F18},
        {80, XK_F19},       {81, XK_KP_Equal},  {82, XK_KP_0},       {83, XK_KP_1},       {84, XK_KP_2},
        {85, XK_KP_3},      {86, XK_KP_4},      {87, XK_KP_5},       {88, XK_KP_6},       {89, XK_KP_7},
        {90, XK_F20},       {91, XK_KP_8},      {92, XK_KP_9},       {96, XK_F5},         {97, XK_F6},
        {98, XK_F7},        {99, XK_F3},        {100, XK_F8},        {101, XK_F9},        {103, XK_F11},
        {105, XK_F13},      {106, XK_F16},      {107, XK_F14},       {109, XK_F10},       {111, XK_F12},
        {113, XK_F15},      {114, XK_Insert},   {115, XK_Home},      {116, XK_Prior},     {117, XK_Delete},
        {118, XK_F4},       {119, XK_End},      {120, XK_F2},        {121, XK_Next},      {122, XK_F1},
        {123, XK_Left},     {124, XK_Right},    {125, XK_Down},      {126, XK_Up},
    };
    const auto found = table.find(code);
    return found == table.end() ? NoSymbol : found->second;
}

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
        for (const auto& [ref, grab] : grabs_)
            ungrab(grab);
        XCloseDisplay(display_);
    }

    void installHandler(Handler handler) override { handler_ = std::move(handler); }

    std::optional<Ref> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyId hotKey) override
    {
        if (!display_)
            return std::nullopt;
        const KeySym keysym = keysymForVirtualKeyCode(keyCode);
        if (keysym == NoSymbol)
            return std::nullopt;
        Grab grab;
        grab.keycode = XKeysymToKeycode(display_, keysym);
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
                XGrabKey(display_, grab.keycode, grab.modifiers | variant, root_, False, GrabModeAsync,
                         GrabModeAsync);
            refused = trap.failedSinceLastCheck();
        }
        if (refused) {
            ungrab(grab); // none of the variants stays half-grabbed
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
        ungrab(found->second);
        grabs_.erase(found);
        drainSoon();
    }

private:
    struct Grab {
        KeyCode keycode = 0;
        unsigned int modifiers = 0;
        HotKeyId hotKey;
    };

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
    std::set<unsigned int> lockVariants() const
    {
        return {0u, LockMask, numLockMask_, LockMask | numLockMask_};
    }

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
        QMetaObject::invokeMethod(notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    }

    void readEvents()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyRelease) {
                pressed_.erase(event.xkey.keycode);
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
                    if (handler_)
                        handler_(grab.hotKey);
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
    Ref nextRef_ = 1;
};

} // namespace

std::unique_ptr<GlobalHotKeys> GlobalHotKeys::createX11(const QString& displayName)
{
    return std::make_unique<X11GlobalHotKeys>(displayName);
}
