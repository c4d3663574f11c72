#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/X11Session.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Strut = std::array<long, 12>;

// A panel of another program: a dock window on a connection of its own that
// reserves a strut. Destroying it is the program quitting.
class DockPanel {
public:
    DockPanel(QRect geometry, const Strut& strut)
    {
        display_ = XOpenDisplay(X11Session::display().toLatin1().constData());
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), geometry.x(), geometry.y(),
                                      unsigned(geometry.width()), unsigned(geometry.height()), 0, 0, 0x202020);
        const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
        setStrut(strut);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~DockPanel()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    void setStrut(const Strut& strut)
    {
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut.data()), 12);
        XSync(display_, False);
    }
    bool isOpen() const { return display_ != nullptr; }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// A top panel as wide as the screen, `height` tall.
Strut topStrut(long height, long startX = 0, long endX = 1279)
{
    return {0, 0, height, 0, 0, 0, 0, 0, startX, endX, 0, 0};
}

struct StatusWindow : ::testing::Test {
    std::unique_ptr<TestContext> test;
    std::unique_ptr<DesktopStatusBar> bar;
    StatusItem* item = nullptr;
    Display* display = nullptr;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
        display = XOpenDisplay(X11Session::display().toLatin1().constData());
        ORVELLA_REQUIRE_SERVER(display != nullptr, "cannot connect to the X server");
        test = std::make_unique<TestContext>();
    }
    void TearDown() override
    {
        bar.reset();
        test.reset();
        if (display)
            XCloseDisplay(display);
    }

    void show()
    {
        bar = std::make_unique<DesktopStatusBar>(test->context().defaults());
        item = bar->addItem(QStringLiteral("OrvellaPlayer"));
        item->setLength(185);
        item->setView(new QWidget);
    }
    Window window() const { return Window(item->view()->window()->winId()); }

    // Where the X server has the status window, in root coordinates.
    std::optional<QRect> geometry() const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window(), &attributes) || attributes.map_state != IsViewable)
            return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }
    std::optional<long> ownTopStrut() const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<long> top;
        if (XGetWindowProperty(display, window(), XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), 0, 12, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && count == 12)
            top = reinterpret_cast<long*>(data)[2];
        if (data)
            XFree(data);
        return top;
    }
    // The window settles at y with its strut reaching its bottom edge.
    ::testing::AssertionResult sitsAt(int y)
    {
        std::optional<QRect> seen;
        std::optional<long> strut;
        const bool settled = waitFor([&] {
            seen = geometry();
            strut = ownTopStrut();
            return seen && seen->top() == y && strut == y + StatusBar::kThickness;
        });
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected y " << y << ", window at y " << (seen ? seen->top() : -1)
                                             << " with top strut " << strut.value_or(-1);
    }
};

TEST_F(StatusWindow, SitsBelowTopPanelsOverItsColumnsAndFollowsThem)
{
    show();
    ASSERT_TRUE(sitsAt(0)) << "no panel";
    {
        DockPanel panel(QRect(0, 0, 1280, 26), topStrut(26));
        ASSERT_TRUE(panel.isOpen());
        EXPECT_TRUE(sitsAt(26)) << "a panel that starts after the program";
        panel.setStrut(topStrut(40));
        EXPECT_TRUE(sitsAt(40)) << "the panel grows";
    }
    EXPECT_TRUE(sitsAt(0)) << "the panel quit";

    {
        DockPanel bottom(QRect(0, 774, 1280, 26), Strut{0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 1279});
        // Over the other half of the screen only, as on a second monitor.
        DockPanel elsewhere(QRect(0, 0, 640, 30), topStrut(30, 0, 639));
        DockPanel plainStrutless(QRect(0, 0, 1280, 20), Strut{});
        ASSERT_TRUE(bottom.isOpen() && elsewhere.isOpen());
        EXPECT_TRUE(sitsAt(0)) << "a bottom panel, a top panel beside our columns, a window without a strut";
    }
}

TEST_F(StatusWindow, StartsBelowAPanelThatIsAlreadyThere)
{
    DockPanel panel(QRect(0, 0, 1280, 26), topStrut(26));
    ASSERT_TRUE(panel.isOpen());
    show();
    EXPECT_TRUE(sitsAt(26));
    EXPECT_EQ(geometry()->right() + 1, 1280);
}

TEST_F(StatusWindow, MovingAlongTheBarIsStoredOnlyWhenAsked)
{
    show();
    UserDefaults& defaults = test->context().defaults();
    const QString key = QStringLiteral("statusbar.offset.OrvellaPlayer");
    item->moveToOffset(100);
    EXPECT_TRUE(waitFor([&] { return geometry() && geometry()->right() + 1 == 1280 - 100; }));
    EXPECT_FALSE(defaults.doubleValue(key).has_value());
    item->setOffset(120);
    EXPECT_TRUE(waitFor([&] { return geometry() && geometry()->right() + 1 == 1280 - 120; }));
    EXPECT_EQ(defaults.doubleValue(key), 120.0);
    EXPECT_TRUE(sitsAt(0)) << "the strut follows the move";
}

TEST_F(StatusWindow, UnderAWindowManagerItsOwnStrutNeverPushesItDown)
{
    WindowManager openbox;
    ORVELLA_REQUIRE_SERVER(openbox.isRunning(), openbox.failure());
    show();
    ASSERT_TRUE(sitsAt(0));
    {
        DockPanel panel(QRect(0, 0, 1280, 26), topStrut(26));
        ASSERT_TRUE(panel.isOpen());
        EXPECT_TRUE(sitsAt(26));
    }
    EXPECT_TRUE(sitsAt(0));
    // And it stays there, once the window manager has taken in its strut
    // and the program has read what that changed.
    X11Session::roundTrip();
    X11Probe other(X11Session::display());
    ASSERT_TRUE(other.windowManagerCaughtUp());
    X11Session::roundTrip();
    X11Session::roundTrip(); // and what it did about it has been done
    EXPECT_TRUE(sitsAt(0));
}

} // namespace
