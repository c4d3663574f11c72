#include "nowplaying/NowPlayingService.h"
#include "panels/WidgetManager.h"
#include "panels/WidgetView.h"
#include "panels/WidgetWindow.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetWindowHints.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/X11Session.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The widget as the program shows it, on the real X server under openbox,
// with a second X client to look, click and drag from.
struct WidgetWindowX11 : ::testing::Test {
    std::optional<TestContext> test{std::in_place};
    // Made within the context, which it schedules on.
    std::unique_ptr<NowPlayingService> service = std::make_unique<NowPlayingService>();
    std::unique_ptr<X11Probe> other;
    std::unique_ptr<WindowManager> openbox;

    void SetUp() override
    {
        if (X11Session::display().isEmpty())
            return;
        install();
        other = std::make_unique<X11Probe>(X11Session::display());
    }
    void TearDown() override
    {
        if (test)
            WidgetManager::shared().disable();
        TestContext::flushMainQueue();
    }
    void install() { test->context().platform().widgetWindowHints = WidgetWindowHints::createX11(); }

    bool startWindowManager()
    {
        openbox = std::make_unique<WindowManager>();
        // Ready once it has managed what was there and taken the focus lists.
        return openbox->isRunning() && waitFor([&] { return other->hasProperty(other->root(), "_NET_CLIENT_LIST"); });
    }

    WidgetWindow& show()
    {
        WidgetManager& widget = WidgetManager::shared();
        widget.setService(service.get());
        widget.setEnabled(true);
        auto* window = dynamic_cast<WidgetWindow*>(widget.window());
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(waitFor([&] { return window->widget()->windowHandle()->isExposed(); }));
        return *window;
    }
    unsigned long id(WidgetWindow& window) const { return static_cast<unsigned long>(window.widget()->winId()); }
    // Where the server has the window now, on the root window.
    std::optional<QRect> placed(WidgetWindow& window) const { return other->geometry(id(window)); }

    std::optional<bool> allDesktops(unsigned long window) const
    {
        const QList<long> desktop = other->cardinals(window, "_NET_WM_DESKTOP");
        if (desktop.size() != 1)
            return std::nullopt;
        return (static_cast<unsigned long>(desktop[0]) & 0xFFFFFFFF) == 0xFFFFFFFFul;
    }

    int frameWrites(const QSignalSpy& spy) const
    {
        int count = 0;
        for (const QList<QVariant>& args : spy)
            count += args.at(0).toString() == WidgetManager::keyFrame ? 1 : 0;
        return count;
    }

    QRectF storedFrame()
    {
        const QVariantMap saved =
            test->context().defaults().dictionary(WidgetManager::keyFrame).value_or(QVariantMap());
        return QRectF(saved.value(QStringLiteral("x")).toDouble(), saved.value(QStringLiteral("y")).toDouble(),
                      saved.value(QStringLiteral("w")).toDouble(), saved.value(QStringLiteral("h")).toDouble());
    }

    // A drag by the other client, the button held until release(). The
    // window manager takes over once the window has asked it to, which may
    // be after the first steps: the pointer keeps arriving at the end point
    // until `arrived` holds.
    bool drag(unsigned long window, QPoint from, QPoint by, const std::function<bool()>& arrived)
    {
        other->watchPointerGrabs(window);
        other->press(from);
        // The window asks the window manager, which then takes the pointer.
        if (!other->pointerGrabbedAway())
            return false;
        for (int step = 1; step <= 5; ++step) {
            other->moveTo(from + by * step / 5);
            TestContext::flushMainQueue();
        }
        return waitFor([&] {
            if (arrived())
                return true;
            other->moveTo(from + by - QPoint(1, 1));
            other->moveTo(from + by);
            return false;
        });
    }
};

TEST_F(WidgetWindowX11, WithoutAWindowManagerItCarriesEveryHintItselfAndTheLevelFollows)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    WidgetManager::shared().setAlwaysOnTop(false);
    WidgetWindow& window = show();
    const unsigned long widget = id(window);
    EXPECT_TRUE(other->windowTypes(widget).contains("_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_TRUE(other->states(widget).contains("_NET_WM_STATE_STICKY"));
    EXPECT_FALSE(other->states(widget).contains("_NET_WM_STATE_ABOVE")) << "opened with the switch off";
    EXPECT_EQ(other->inputHint(widget), false);
    EXPECT_EQ(allDesktops(widget), true);

    // Hidden and shown again the switch holds for the new window.
    WidgetManager::shared().disable();
    WidgetManager::shared().setAlwaysOnTop(true);
    WidgetWindow& above = show();
    EXPECT_TRUE(other->states(id(above)).contains("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(other->states(id(above)).contains("_NET_WM_STATE_STICKY"));
}

TEST_F(WidgetWindowX11, IsAStickyUtilityWindowThatNeverTakesTheFocusAndChangesItsLevelLive)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    ASSERT_TRUE(startWindowManager());
    // Another application's window has the keyboard.
    const unsigned long editor = other->createWindow(QRect(40, 400, 300, 200));
    other->focus(editor);
    ASSERT_EQ(other->inputFocus(), editor);

    WidgetWindow& window = show();
    const unsigned long widget = id(window);
    ASSERT_TRUE(waitFor([&] { return other->states(widget).contains("_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(other->windowTypes(widget).contains("_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_EQ(other->inputHint(widget), false);
    // Openbox keeps "on every desktop" as the desktop number.
    EXPECT_EQ(allDesktops(widget), true);

    // The level follows the switch at once, on the same window.
    WidgetManager::shared().setAlwaysOnTop(false);
    EXPECT_TRUE(waitFor([&] { return !other->states(widget).contains("_NET_WM_STATE_ABOVE"); }));
    WidgetManager::shared().setAlwaysOnTop(true);
    EXPECT_TRUE(waitFor([&] { return other->states(widget).contains("_NET_WM_STATE_ABOVE"); }));
    EXPECT_EQ(id(window), widget);
    EXPECT_EQ(allDesktops(widget), true);

    // A click on the play button leaves the keyboard where it was.
    const std::optional<QRect> at = placed(window);
    ASSERT_TRUE(at);
    const QPointF play = window.view()->currentLayout().play->center();
    other->click(at->topLeft() + play.toPoint());
    other->click(at->topLeft() + QPoint(36, 36)); // and one on its background
    // The program has read the clicks and said what it wanted about them,
    // and the window manager has dealt with both.
    X11Session::roundTrip();
    X11Session::roundTrip();
    ASSERT_TRUE(other->windowManagerCaughtUp());
    EXPECT_EQ(other->inputFocus(), editor);
}

TEST_F(WidgetWindowX11, AMoveAndAResizeStoreTheFrameOnceEachAndItComesBackAfterARestart)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    ASSERT_TRUE(startWindowManager());
    WidgetWindow& window = show();
    ASSERT_TRUE(waitFor([&] { return placed(window).has_value(); }));
    const QRect start = *placed(window);
    QSignalSpy writes(&test->context().defaults(), &UserDefaults::changed);

    // Moved by its artwork: the window manager moves it while the button is held.
    // The window manager follows from where it took over: the window ends
    // up down and to the left, and stays there.
    std::optional<QRect> last;
    ASSERT_TRUE(drag(id(window), start.topLeft() + QPoint(36, 36), QPoint(-500, 200),
                     [&] {
                         const std::optional<QRect> now = placed(window);
                         const bool still = now == last;
                         last = now;
                         return still && now && now->x() < start.x() - 100 && now->y() > start.y() + 40;
                     }))
        << "at " << placed(window)->x() << "," << placed(window)->y();
    ASSERT_EQ(last->size(), start.size());
    test->advance(2);
    EXPECT_EQ(frameWrites(writes), 0) << "never during the move";
    other->release();
    // Where the window manager left it, as the window itself knows it too.
    ASSERT_TRUE(waitFor([&] { return placed(window) == window.widget()->geometry(); }));
    const QRect moved = *placed(window);
    test->advance(WidgetWindow::kFrameSettle);
    ASSERT_TRUE(waitFor([&] { return frameWrites(writes) == 1; }));
    test->advance(2);
    EXPECT_EQ(frameWrites(writes), 1);
    // What is stored is where the server has the window.
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(WidgetWindow::toDesktop(storedFrame(), primary), moved);

    // Resized by its bottom-right corner, up to its largest size.
    ASSERT_TRUE(drag(id(window), moved.bottomRight() - QPoint(2, 2), QPoint(400, 350),
                     [&] { return placed(window)->size() == QSize(520, 320); }))
        << placed(window)->width() << "x" << placed(window)->height();
    other->release();
    ASSERT_TRUE(waitFor([&] { return placed(window) == window.widget()->geometry(); }));
    EXPECT_EQ(placed(window)->topLeft(), moved.topLeft()) << "the top left corner stays";
    test->advance(WidgetWindow::kFrameSettle);
    ASSERT_TRUE(waitFor([&] { return frameWrites(writes) == 2; }));
    test->advance(2);
    EXPECT_EQ(frameWrites(writes), 2);
    const QRectF stored = storedFrame();
    EXPECT_EQ(WidgetWindow::toDesktop(stored, primary), QRect(moved.topLeft(), QSize(520, 320)));

    // The owner starts again from the settings file: the widget opens there.
    service.reset();
    test.reset();
    test.emplace();
    install();
    service = std::make_unique<NowPlayingService>();
    WidgetManager::shared().setService(service.get());
    WidgetManager::shared().restoreIfNeeded();
    auto* again = dynamic_cast<WidgetWindow*>(WidgetManager::shared().window());
    ASSERT_NE(again, nullptr) << "still enabled after the restart";
    EXPECT_EQ(again->frame(), stored);
    EXPECT_TRUE(waitFor([&] { return placed(*again) == QRect(moved.topLeft(), QSize(520, 320)); }));
}

} // namespace
