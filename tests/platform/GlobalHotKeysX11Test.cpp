#include "platform/GlobalHotKeys.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"

#include <QList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

int grabErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++grabErrors;
    return 0;
}

// Whether this client could take the chord (then gives it back).
bool canGrab(Display* display, KeyCode key, unsigned int modifiers)
{
    grabErrors = 0;
    const XErrorHandler previous = XSetErrorHandler(&countError);
    XGrabKey(display, key, modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XUngrabKey(display, key, modifiers, DefaultRootWindow(display));
    XSync(display, False);
    XSetErrorHandler(previous);
    return grabErrors == 0;
}

constexpr std::uint32_t kRightArrow = 124;
constexpr std::uint32_t kCommandShift = GlobalHotKeys::kCommand | GlobalHotKeys::kShift;

// A real X server, the hot keys on it, and a second client that types with
// XTest as a keyboard would.
struct X11HotKeys : ::testing::Test {
    XvfbServer xvfb;
    Display* keyboard = nullptr;
    std::unique_ptr<GlobalHotKeys> hotKeys;
    QList<std::uint32_t> pressed;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(xvfb.isRunning(), xvfb.failure());
        keyboard = XOpenDisplay(xvfb.display().toLatin1().constData());
        ORVELLA_REQUIRE_SERVER(keyboard != nullptr, "cannot connect to Xvfb");
        int event = 0, error = 0, major = 0, minor = 0;
        ORVELLA_REQUIRE_SERVER(XTestQueryExtension(keyboard, &event, &error, &major, &minor), "no XTest");
        hotKeys = GlobalHotKeys::createX11(xvfb.display());
        hotKeys->installHandler([this](const std::optional<GlobalHotKeys::HotKeyId>& id) {
            pressed.append(id ? id->id : 0);
            return true;
        });
    }
    void TearDown() override
    {
        hotKeys.reset();
        if (keyboard)
            XCloseDisplay(keyboard);
    }

    void key(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, keysym), down ? True : False, CurrentTime);
        XSync(keyboard, False);
    }
    void chord(std::initializer_list<KeySym> modifiers, KeySym target)
    {
        for (const KeySym m : modifiers)
            key(m, true);
        key(target, true);
        key(target, false);
        for (const KeySym m : modifiers)
            key(m, false);
    }
    unsigned int modifierState()
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(keyboard, DefaultRootWindow(keyboard), &root, &child, &x, &y, &wx, &wy, &mask);
        return mask;
    }
    // Lets the hot keys read what the server sent; true when the presses
    // seen reach `count`.
    bool seen(int count, std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        return waitFor([&] { return pressed.size() >= count; }, deadline);
    }
    // Everything typed so far has been read: a press of a marker chord typed
    // last has come through. The marker is not kept in `pressed`.
    void settle()
    {
        constexpr std::uint32_t kMarker = 999;
        const auto marker = hotKeys->registerHotKey(111, 0, {0, kMarker}); // F12 alone
        ASSERT_TRUE(marker);
        chord({}, XK_F12);
        ASSERT_TRUE(waitFor([&] { return pressed.contains(kMarker); }));
        pressed.removeAll(kMarker);
        hotKeys->unregisterHotKey(*marker);
    }
};

TEST_F(X11HotKeys, ARegisteredChordFiresOncePerPressAndAlsoWithTheLocksOn)
{
    const auto ref = hotKeys->registerHotKey(kRightArrow, kCommandShift, {0x4F525600, 2});
    ASSERT_TRUE(ref);
    chord({XK_Super_L, XK_Shift_L}, XK_Right);
    ASSERT_TRUE(seen(1));
    settle();
    EXPECT_EQ(pressed, QList<std::uint32_t>{2}); // the release does nothing

    // Other modifiers held: not this chord.
    chord({XK_Super_L, XK_Shift_L, XK_Control_L}, XK_Right);
    chord({XK_Shift_L}, XK_Right);
    settle();
    EXPECT_EQ(pressed.size(), 1);

    key(XK_Num_Lock, true);
    key(XK_Num_Lock, false);
    ASSERT_TRUE(modifierState() & Mod2Mask) << "Num Lock is on";
    chord({XK_Super_L, XK_Shift_L}, XK_Right);
    ASSERT_TRUE(seen(2));
    key(XK_Caps_Lock, true);
    key(XK_Caps_Lock, false);
    ASSERT_TRUE(modifierState() & LockMask) << "Caps Lock is on";
    chord({XK_Super_L, XK_Shift_L}, XK_Right);
    ASSERT_TRUE(seen(3));
    EXPECT_EQ(pressed, (QList<std::uint32_t>{2, 2, 2}));
}

TEST_F(X11HotKeys, ModifiersMapToSuperAltCtrlAndShift)
{
    ASSERT_TRUE(hotKeys->registerHotKey(0, GlobalHotKeys::kOption | GlobalHotKeys::kControl, {0, 1})); // A
    ASSERT_TRUE(hotKeys->registerHotKey(49, GlobalHotKeys::kCommand, {0, 3})); // Space
    chord({XK_Control_L, XK_Super_L}, XK_a); // not the chord
    chord({XK_Control_L, XK_Alt_L}, XK_a);
    chord({XK_Super_L}, XK_space);
    ASSERT_TRUE(seen(2));
    settle();
    EXPECT_EQ(pressed, (QList<std::uint32_t>{1, 3}));
}

TEST_F(X11HotKeys, AnUnregisteredChordNoLongerFires)
{
    const auto ref = hotKeys->registerHotKey(kRightArrow, kCommandShift, {0, 2});
    ASSERT_TRUE(ref);
    hotKeys->unregisterHotKey(*ref);
    hotKeys->unregisterHotKey(*ref); // twice is harmless
    const KeyCode right = XKeysymToKeycode(keyboard, XK_Right);
    for (const unsigned int locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        EXPECT_TRUE(canGrab(keyboard, right, Mod4Mask | ShiftMask | locks)) << "variant " << locks << " given back";
    chord({XK_Super_L, XK_Shift_L}, XK_Right);
    settle();
    EXPECT_TRUE(pressed.isEmpty());
    // And it can be had again.
    EXPECT_TRUE(hotKeys->registerHotKey(kRightArrow, kCommandShift, {0, 2}));
}

TEST_F(X11HotKeys, ChordsThatCannotBeHadAreRefusedWithNothingLeftGrabbed)
{
    // Another client holds the chord with Num Lock on only; the whole
    // registration fails and the plain variant is given back.
    const KeyCode right = XKeysymToKeycode(keyboard, XK_Right);
    XGrabKey(keyboard, right, Mod4Mask | ShiftMask | Mod2Mask, DefaultRootWindow(keyboard), False, GrabModeAsync,
             GrabModeAsync);
    XSync(keyboard, False);
    EXPECT_FALSE(hotKeys->registerHotKey(kRightArrow, kCommandShift, {0, 2}));
    XUngrabKey(keyboard, right, Mod4Mask | ShiftMask | Mod2Mask, DefaultRootWindow(keyboard));
    XSync(keyboard, False);
    for (const unsigned int locks : {0u, unsigned(LockMask), unsigned(LockMask | Mod2Mask)})
        EXPECT_TRUE(canGrab(keyboard, right, Mod4Mask | ShiftMask | locks)) << "variant " << locks << " given back";
    chord({XK_Super_L, XK_Shift_L}, XK_Right);
    settle();
    EXPECT_TRUE(pressed.isEmpty());

    ASSERT_TRUE(hotKeys->registerHotKey(kRightArrow, kCommandShift, {0, 2}));
    EXPECT_FALSE(hotKeys->registerHotKey(kRightArrow, kCommandShift, {0, 1})) << "the same chord twice";
    EXPECT_FALSE(hotKeys->registerHotKey(52, kCommandShift, {0, 1})) << "a code with no key";
    EXPECT_FALSE(hotKeys->registerHotKey(200, kCommandShift, {0, 1})) << "a code out of the table";
    // The first registration still works.
    chord({XK_Super_L, XK_Shift_L}, XK_Right);
    ASSERT_TRUE(seen(1));
    EXPECT_EQ(pressed, QList<std::uint32_t>{2});
}

TEST(X11HotKeysWithoutDisplay, RefuseEverything)
{
    const auto hotKeys = GlobalHotKeys::createX11(QStringLiteral(":not-a-display"));
    EXPECT_FALSE(hotKeys->registerHotKey(kRightArrow, kCommandShift, {0, 2}));
    hotKeys->unregisterHotKey(1);
}

} // namespace
