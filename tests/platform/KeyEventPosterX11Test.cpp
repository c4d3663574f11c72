#include "platform/FrontmostApplication.h"
#include "platform/KeyEventPoster.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"

#include <QList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>

#include <X11/XF86keysym.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// A real X server with a desktop client that owns windows the way an
// application and its window manager would mark them.
struct X11Desktop : ::testing::Test {
    XvfbServer xvfb;
    Display* desk = nullptr;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(xvfb.isRunning(), xvfb.failure());
        desk = XOpenDisplay(xvfb.display().toLatin1().constData());
        ORVELLA_REQUIRE_SERVER(desk != nullptr, "cannot connect to Xvfb");
    }
    void TearDown() override
    {
        if (desk)
            XCloseDisplay(desk);
    }

    Window root() const { return DefaultRootWindow(desk); }

    Window openWindow(const char* name, const char* windowClass, std::optional<long> pid)
    {
        const Window window = XCreateSimpleWindow(desk, root(), 0, 0, 100, 100, 0, 0, 0);
        if (windowClass) {
            XClassHint hint{const_cast<char*>(name), const_cast<char*>(windowClass)};
            XSetClassHint(desk, window, &hint);
        }
        if (pid) {
            const long value = *pid;
            XChangeProperty(desk, window, XInternAtom(desk, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        XSelectInput(desk, window, KeyPressMask | KeyReleaseMask);
        XMapWindow(desk, window);
        XSync(desk, False);
        return window;
    }
    void activate(Window window)
    {
        const long value = long(window);
        XChangeProperty(desk, root(), XInternAtom(desk, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        if (window)
            XSetInputFocus(desk, window, RevertToParent, CurrentTime);
        XSync(desk, False);
    }

    // Key events the desk client received: (keysym, state, pressed).
    struct KeySeen {
        KeySym keysym;
        unsigned int state;
        bool press;
    };
    QList<KeySeen> keysSeen(int atLeast)
    {
        QList<KeySeen> seen;
        waitFor([&] {
            while (XPending(desk) > 0) {
                XEvent event;
                XNextEvent(desk, &event);
                if (event.type == KeyPress || event.type == KeyRelease)
                    seen.append({XLookupKeysym(&event.xkey, 0), event.xkey.state, event.type == KeyPress});
            }
            return seen.size() >= atLeast;
        });
        return seen;
    }
    // The keys that reached the focused window before a marker key typed
    // now (F9, not listed).
    QList<KeySeen> keysBeforeMarker()
    {
        const KeyCode marker = XKeysymToKeycode(desk, XK_F9);
        XTestFakeKeyEvent(desk, marker, True, CurrentTime);
        XTestFakeKeyEvent(desk, marker, False, CurrentTime);
        XSync(desk, False);
        QList<KeySeen> seen;
        waitFor([&] {
            while (XPending(desk) > 0) {
                XEvent event;
                XNextEvent(desk, &event);
                if (event.type != KeyPress && event.type != KeyRelease)
                    continue;
                seen.append({XLookupKeysym(&event.xkey, 0), event.xkey.state, event.type == KeyPress});
                if (seen.last().keysym == XK_F9 && !seen.last().press)
                    return true;
            }
            return false;
        });
        if (seen.size() >= 2 && seen.last().keysym == XK_F9)
            seen.resize(seen.size() - 2);
        else
            seen.append({XK_F9, 0, false}); // the marker never came: fail the caller's check
        return seen;
    }
};

TEST_F(X11Desktop, TheFrontmostApplicationIsTheActiveWindowsClassAndPid)
{
    const auto frontmost = FrontmostApplication::createX11(xvfb.display());
    EXPECT_EQ(frontmost->frontmost(), std::nullopt) << "no active window";

    struct Case {
        const char* name;
        const char* windowClass;
        std::optional<long> pid;
        const char* bundleId;
        qint64 expectedPid;
    };
    const Case cases[] = {
        {"firefox-esr", "Firefox-esr", 4321, "org.mozilla.firefox", 4321},
        {"google-chrome", "Google-chrome", 99, "com.google.Chrome", 99},
        {"brave-browser", "Brave-browser", 7, "com.brave.Browser", 7},
        {"vivaldi-stable", "Vivaldi-stable", 8, "com.vivaldi.Vivaldi", 8},
        {"chromium", "Chromium", 9, "Chromium", 9},
        {"nautilus", "org.gnome.Nautilus", std::nullopt, "org.gnome.Nautilus", 0},
        {nullptr, nullptr, 12, "", 12},
    };
    for (const Case& c : cases) {
        activate(openWindow(c.name, c.windowClass, c.pid));
        const auto front = frontmost->frontmost();
        ASSERT_TRUE(front) << (c.name ? c.name : "no class");
        EXPECT_EQ(front->bundleId.toStdString(), c.bundleId);
        EXPECT_EQ(front->pid, c.expectedPid);
    }
    // An active window that is gone.
    const Window gone = openWindow("x", "X", 1);
    activate(gone);
    XDestroyWindow(desk, gone);
    XSync(desk, False);
    EXPECT_EQ(frontmost->frontmost(), std::nullopt);
}

TEST_F(X11Desktop, MediaKeysGoToWhoeverListensForThem)
{
    const KeySym keysyms[] = {XF86XK_AudioPlay, XF86XK_AudioNext, XF86XK_AudioPrev};
    for (const KeySym keysym : keysyms) {
        const KeyCode code = XKeysymToKeycode(desk, keysym);
        ASSERT_NE(code, 0) << "the server's keyboard has the media keys";
        XGrabKey(desk, code, AnyModifier, root(), False, GrabModeAsync, GrabModeAsync);
    }
    XSync(desk, False);
    const auto poster = KeyEventPoster::createX11(xvfb.display());
    using Key = KeyEventPoster::MediaKey;
    for (const Key key : {Key::playPause, Key::next, Key::previous}) {
        EXPECT_TRUE(poster->postMediaKey(key, KeyEventPoster::Phase::down));
        EXPECT_TRUE(poster->postMediaKey(key, KeyEventPoster::Phase::up));
    }
    const QList<KeySeen> seen = keysSeen(6);
    ASSERT_EQ(seen.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].keysym, keysyms[i / 2]);
        EXPECT_EQ(seen[i].press, i % 2 == 0);
    }
}

TEST(X11WithoutDisplay, NothingIsFrontmostAndNothingCanBePosted)
{
    const QString display = QStringLiteral(":not-a-display");
    EXPECT_EQ(FrontmostApplication::createX11(display)->frontmost(), std::nullopt);
    const auto poster = KeyEventPoster::createX11(display);
    EXPECT_FALSE(poster->postMediaKey(KeyEventPoster::MediaKey::next, KeyEventPoster::Phase::down));
}

} // namespace
