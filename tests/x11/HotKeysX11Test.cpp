#include "app/AppDelegate.h"
#include "library/KeyboardShortcutManager.h"
#include "library/ShortcutBinding.h"
#include "nowplaying/AudioSourceManager.h"
#include "platform/DebugLog.h"
#include "platform/GlobalHotKeys.h"
#include "platform/KeyEventPoster.h"
#include "platform/KeyPositions.h"
#include "support/ChildProcess.h"
#include "support/FakePlayerHost.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Session.h"
#include "windows/ShortcutRow.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/X11ErrorTrap.h"

namespace {

constexpr std::uint32_t kCommandShift = GlobalHotKeys::kCommand | GlobalHotKeys::kShift;

// Evdev positions as X keycodes, whatever the layout prints on them.
constexpr KeyCode kKeyZ = 44 + 8; // US Z, German Y
constexpr KeyCode kKeyA = 30 + 8;
constexpr KeyCode kKey2 = 3 + 8;
constexpr KeyCode kKeySemicolon = 39 + 8; // German Ö, Russian Ж
constexpr KeyCode kKeyRight = 106 + 8;
constexpr KeyCode kShiftL = 42 + 8;
constexpr KeyCode kSuperL = 125 + 8;

// A second X client on the tests' display: it types like a keyboard would
// (XTest) and listens as a media player does, with a grab of the bare key.
struct Keyboard {
    Display* display = nullptr;
    KeyCode mediaNext = 0;

    Keyboard() { display = XOpenDisplay(X11Session::display().toLatin1().constData()); }
    ~Keyboard()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool hasXTest() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display && XTestQueryExtension(display, &event, &error, &major, &minor);
    }

    void key(KeyCode code, bool down)
    {
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    // Held: the server repeats the press without releases.
    void repeat(KeyCode code, int times)
    {
        for (int i = 0; i < times; ++i)
            key(code, true);
    }

    void listenForMediaNext()
    {
        mediaNext = XKeysymToKeycode(display, XF86XK_AudioNext);
        XGrabKey(display, mediaNext, 0, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
    }
    // Presses of the media key that reached this client without modifiers;
    // the count of those with modifiers goes to `modified`.
    int mediaPresses = 0;
    int modified = 0;
    void read()
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress && event.xkey.keycode == mediaNext)
                ++(event.xkey.state == 0 ? mediaPresses : modified);
        }
    }
};

bool setLayout(const char* layout)
{
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("setxkbmap"), QStringLiteral("-display"), X11Session::display(),
                         QString::fromLatin1(layout)};
    ChildProcess process(options);
    const auto status = process.waitForExit(std::chrono::seconds(10));
    return status && *status == 0;
}

struct X11Keys : ::testing::Test {
    Keyboard keyboard;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
        ORVELLA_REQUIRE_SERVER(keyboard.hasXTest(), "no XTest on the X server");
    }
};

TEST_F(X11Keys, TheSamePhysicalKeyIsGrabbedAndNamedOnUsGermanAndRussianLayouts)
{
    ORVELLA_REQUIRE_SERVER(!QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty(),
                           "setxkbmap is not installed");
    struct Layout {
        const char* name;
        const char* z;
        const char* a;
        const char* two;
        const char* semicolon;
    };
    const Layout layouts[] = {
        {"us", "Z", "A", "2", ";"},
        {"de", "Y", "A", "2", "\u00D6"},
        {"ru", "\u042F", "\u0424", "2", "\u0416"},
    };
    TestContext test;
    test.context().platform().globalHotKeys = GlobalHotKeys::createX11(X11Session::display());
    GlobalHotKeys& hotKeys = *test.context().platform().globalHotKeys;
    QList<std::uint32_t> fired;
    hotKeys.installHandler([&](const std::optional<GlobalHotKeys::HotKeyId>& id) {
        fired.append(id ? id->id : 0);
        return true;
    });

    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(setLayout(layout.name));
        // The table itself does not depend on the layout.
        EXPECT_EQ(KeyPositions::x11Keycode(6), kKeyZ);
        EXPECT_EQ(KeyPositions::virtualKeyCode(kKeyA), 0u);

        EXPECT_EQ(hotKeys.keyLabel(6).value_or("?").toStdString(), layout.z);
        EXPECT_EQ(hotKeys.keyLabel(0).value_or("?").toStdString(), layout.a);
        EXPECT_EQ(hotKeys.keyLabel(19).value_or("?").toStdString(), layout.two);
        EXPECT_EQ(hotKeys.keyLabel(41).value_or("?").toStdString(), layout.semicolon);
        EXPECT_FALSE(hotKeys.keyLabel(124)) << "an arrow prints nothing";
        EXPECT_EQ(ShortcutBinding(6, GlobalHotKeys::kCommand).displayString().toStdString(),
                  std::string("\u2318 ") + layout.z);

        // Super plus the key at the US Z position, typed by its keycode.
        const auto ref = hotKeys.registerHotKey(6, GlobalHotKeys::kCommand, {0, 7});
        ASSERT_TRUE(ref) << "a layout without Latin letters still grabs the key";
        fired.clear();
        keyboard.key(kSuperL, true);
        keyboard.key(kKeyZ, true);
        keyboard.key(kKeyZ, false);
        keyboard.key(kSuperL, false);
        EXPECT_TRUE(waitFor([&] { return !fired.isEmpty(); })) << "the press reached the grab";
        EXPECT_EQ(fired, QList<std::uint32_t>{7});
        hotKeys.unregisterHotKey(*ref);
    }
    EXPECT_TRUE(setLayout("us"));
}

// The program as a whole, with the real hot keys and key poster on the
// tests' X server, its players faked so that commands go to system audio.
struct HotKeysEndToEnd : X11Keys {
    std::unique_ptr<TestContext> test;
    std::unique_ptr<FakePlayerHost> host;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        X11Keys::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        test = std::make_unique<TestContext>();
        host = std::make_unique<FakePlayerHost>(*test);
        Platform& platform = test->context().platform();
        platform.globalHotKeys = GlobalHotKeys::createX11(X11Session::display());
        platform.keyEventPoster = KeyEventPoster::createX11(X11Session::display());
        AudioSourceManager::shared().setEnabledSources(AudioSources{7}); // no player runs
    }
    void TearDown() override
    {
        delegate.reset();
        host.reset();
        test.reset();
    }
    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        TestContext::flushMainQueue();
    }
    QStringList hotKeyLogLines() const
    {
        QFile file(test->context().log().path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter("HotKeys: ");
    }
    // Everything typed so far has been read by the hot keys, what the
    // program posted about it has been done, and the keyboard has read the
    // keys that reached it. Round trips on the keyboard's connection order
    // the two hops: the program reads on one, posts on another.
    void settle()
    {
        for (int hop = 0; hop < 2; ++hop) {
            XSync(keyboard.display, False);
            TestContext::flushMainQueue();
        }
        XSync(keyboard.display, False);
        keyboard.read();
    }
};

TEST_F(HotKeysEndToEnd, TheNextTrackKeyReachesAnotherClientOncePerPressAlsoWhileHeld)
{
    keyboard.listenForMediaNext();
    ASSERT_NE(keyboard.mediaNext, 0);
    launch();
    EXPECT_TRUE(hotKeyLogLines().isEmpty()) << hotKeyLogLines().join('\n').toStdString();

    // Held: the arrow repeats, and the modifiers stay down a while after it.
    keyboard.key(kSuperL, true);
    keyboard.key(kShiftL, true);
    keyboard.key(kKeyRight, true);
    keyboard.repeat(kKeyRight, 5);
    settle();
    EXPECT_EQ(keyboard.mediaPresses + keyboard.modified, 0) << "nothing before the chord is let go";
    keyboard.key(kKeyRight, false);
    settle();
    EXPECT_EQ(keyboard.mediaPresses + keyboard.modified, 0) << "not while Super and Shift are down";
    keyboard.key(kShiftL, false);
    keyboard.key(kSuperL, false);
    EXPECT_TRUE(waitFor([&] {
        keyboard.read();
        return keyboard.mediaPresses >= 1;
    }));

    // A quick second press.
    keyboard.key(kSuperL, true);
    keyboard.key(kShiftL, true);
    keyboard.key(kKeyRight, true);
    keyboard.key(kKeyRight, false);
    keyboard.key(kShiftL, false);
    keyboard.key(kSuperL, false);
    EXPECT_TRUE(waitFor([&] {
        keyboard.read();
        return keyboard.mediaPresses >= 2;
    }));

    // Modifiers that stay down long are let go of for the key's sake.
    keyboard.key(kSuperL, true);
    keyboard.key(kShiftL, true);
    keyboard.key(kKeyRight, true);
    keyboard.key(kKeyRight, false);
    EXPECT_TRUE(waitFor([&] {
        keyboard.read();
        return keyboard.mediaPresses >= 3;
    }));
    keyboard.key(kShiftL, false);
    keyboard.key(kSuperL, false);

    // Modifiers let go of first: the arrow still belongs to the grab until
    // it goes up too.
    keyboard.key(kSuperL, true);
    keyboard.key(kShiftL, true);
    keyboard.key(kKeyRight, true);
    keyboard.key(kShiftL, false);
    keyboard.key(kSuperL, false);
    keyboard.repeat(kKeyRight, 3);
    settle();
    EXPECT_EQ(keyboard.mediaPresses, 3);
    keyboard.key(kKeyRight, false);
    EXPECT_TRUE(waitFor([&] {
        keyboard.read();
        return keyboard.mediaPresses >= 4;
    }));

    settle();
    EXPECT_EQ(keyboard.mediaPresses, 4);
    EXPECT_EQ(keyboard.modified, 0);
}

TEST_F(HotKeysEndToEnd, AChordAnotherClientHoldsWritesOneLogLineAndTheOthersStillWork)
{
    // A desktop that took ⇧⌘→ first, as GNOME does with its own shortcuts.
    XGrabKey(keyboard.display, kKeyRight, Mod4Mask | ShiftMask, DefaultRootWindow(keyboard.display), False,
             GrabModeAsync, GrabModeAsync);
    XSync(keyboard.display, False);
    launch();
    const QStringList lines = hotKeyLogLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Next Track shortcut \u21E7\u2318 \u2192 refused")))
        << lines[0].toStdString();
    ASSERT_EQ(delegate->hotKeyRefs().size(), 3u);
    EXPECT_TRUE(delegate->hotKeyRefs()[0]);
    EXPECT_FALSE(delegate->hotKeyRefs()[1]);
    EXPECT_TRUE(delegate->hotKeyRefs()[2]);
}

// Whether a second client could take the chord now; it lets go at once.
// Xlib's KeyPress macro hides Qt's enumerator of that name here.
constexpr QEvent::Type kQtKeyPress = QEvent::Type(6);

bool anotherClientCanGrab(Display* display, KeyCode key, unsigned int modifiers)
{
    bool refused = false;
    {
        X11ErrorTrap trap(display);
        XGrabKey(display, key, modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        refused = trap.failedSinceLastCheck();
    }
    XUngrabKey(display, key, modifiers, DefaultRootWindow(display));
    XSync(display, False);
    return !refused;
}

TEST_F(HotKeysEndToEnd, ARecordedChordIsGrabbedAndTheOldOneReleased)
{
    launch();
    ASSERT_FALSE(anotherClientCanGrab(keyboard.display, kKeyRight, Mod4Mask | ShiftMask));
    {
        ShortcutRow row(OrvellaShortcut::nextTrack, KeyboardShortcutManager::shared());
        row.startRecording();
        // Let go while recording, so pressing a chord in use records it.
        EXPECT_TRUE(anotherClientCanGrab(keyboard.display, kKeyRight, Mod4Mask | ShiftMask));

        // ⌃⌥ on the key where a US keyboard has Z, as X reports it.
        QKeyEvent press(kQtKeyPress, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier, kKeyZ, 0, 0);
        QCoreApplication::sendEvent(&row, &press);
        EXPECT_FALSE(row.isRecording());
    }
    EXPECT_EQ(KeyboardShortcutManager::shared().binding(OrvellaShortcut::nextTrack),
              ShortcutBinding(6, ShortcutBinding::kControl | ShortcutBinding::kOption));
    EXPECT_FALSE(anotherClientCanGrab(keyboard.display, kKeyZ, ControlMask | Mod1Mask));
    EXPECT_TRUE(anotherClientCanGrab(keyboard.display, kKeyRight, Mod4Mask | ShiftMask)) << "the old chord is free";
    // Space is evdev 57.
    EXPECT_FALSE(anotherClientCanGrab(keyboard.display, KeyCode(57 + 8), Mod4Mask | ShiftMask))
        << "play / pause is held again";
}

} // namespace
