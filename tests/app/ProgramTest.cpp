#include "nowplaying/NowPlayingService.h"
#include "pill/MenuBarPlayerView.h"
#include "platform/DebugLog.h"
#include "platform/DisplayChoice.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "support/DbusSession.h"
#include "support/ImageProbe.h"
#include "support/ProgramUnderTest.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/XvfbServer.h"
#include "windows/OnboardingWindowController.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct RunningProgram : ::testing::Test {
    XvfbServer xvfb;
    DbusSession bus;

    // Every pill element is on in a fresh installation.
    static constexpr int kFreshPillWidth = 185;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(xvfb.isRunning(), xvfb.failure());
        ORVELLA_REQUIRE_SERVER(bus.isRunning(), bus.failure());
        // Past the first run, so the status window is the program's only one.
        UserDefaults(UserDefaults::defaultPath()).setBool(OnboardingWindowController::kCompleteKey, true);
    }
};

TEST_F(RunningProgram, DocksAtTheTopRightShowsThePillAndEndsCleanlyOnSignal)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        QFile::remove(DebugLog::defaultPath()); // each run's log on its own
        ProgramUnderTest program(xvfb.display(), bus.address());
        X11Probe probe(xvfb.display());
        ASSERT_TRUE(probe.isOpen());

        std::optional<X11Probe::Found> window;
        ASSERT_TRUE(waitFor([&] { return (window = probe.findWindowByClass(QStringLiteral("orvella"))).has_value(); }))
            << program.output().toStdString();
        EXPECT_EQ(window->geometry.top(), 0);
        EXPECT_EQ(window->geometry.right() + 1, xvfb.width());
        EXPECT_EQ(window->geometry.height(), StatusBar::kThickness);
        EXPECT_EQ(window->geometry.width(), kFreshPillWidth);
        EXPECT_TRUE(probe.windowTypes(window->id).contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
        const QList<long> strut = probe.cardinals(window->id, "_NET_WM_STRUT_PARTIAL");
        ASSERT_EQ(strut.size(), 12);
        EXPECT_EQ(strut[2], StatusBar::kThickness);
        EXPECT_EQ(strut[8], window->geometry.left());
        EXPECT_EQ(strut[9], window->geometry.right());

        // Read before this test writes to the same files below.
        EXPECT_TRUE(waitFor([&] {
            return program.debugLog().contains(
                QStringLiteral("refresh: srcs=3 am=false sp=false active=none stuck=false"));
        })) << program.debugLog().toStdString();

        // The same pill, idle, drawn here with the program's defaults.
        TestContext test;
        NowPlayingService idle;
        MenuBarPlayerView expected(&idle);
        expected.resize(window->geometry.size());
        // Without a compositor the see-through window shows over black.
        QImage offscreen(window->geometry.size(), QImage::Format_RGB32);
        offscreen.fill(Qt::black);
        QPainter(&offscreen).drawImage(0, 0, ImageProbe::render(expected, 1.0));
        QImage grabbed;
        // The first frame may still be on its way.
        EXPECT_TRUE(waitFor([&] {
            grabbed = probe.grab(window->id);
            return ImageProbe::meanDifference(grabbed, offscreen) < 4.0;
        })) << "mean difference "
            << ImageProbe::meanDifference(grabbed, offscreen);

        program.process().signal(sig);
        const auto status = program.process().waitForExit(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << program.output().toStdString();
        EXPECT_TRUE(waitFor([&] { return !program.process().groupAlive(); }, std::chrono::seconds(5)));
    }
}

TEST_F(RunningProgram, InAWaylandSessionRunsOnXWaylandAndSaysSo)
{
    QFile::remove(DebugLog::defaultPath());
    ProgramUnderTest program(xvfb.display(), bus.address(),
                             {{"WAYLAND_DISPLAY", "wayland-orvella-test"}, {"XDG_SESSION_TYPE", "wayland"}},
                             {"QT_QPA_PLATFORM"});
    X11Probe probe(xvfb.display());
    ASSERT_TRUE(probe.isOpen());
    std::optional<X11Probe::Found> window;
    ASSERT_TRUE(waitFor([&] { return (window = probe.findWindowByClass(QStringLiteral("orvella"))).has_value(); }))
        << program.output().toStdString();
    EXPECT_EQ(window->geometry.top(), 0);
    EXPECT_EQ(window->geometry.right() + 1, xvfb.width());
    EXPECT_TRUE(probe.windowTypes(window->id).contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_TRUE(waitFor([&] {
        return program.debugLog().count(QStringLiteral("Display: Wayland session: running on XWayland (DISPLAY=")) == 1;
    })) << program.debugLog().toStdString();
    program.process().signal(SIGTERM);
    EXPECT_EQ(program.process().waitForExit(std::chrono::seconds(10)), 0);
}

TEST_F(RunningProgram, WithoutAnXDisplaySaysWhatItNeedsAndExitsWithStatusTwo)
{
    struct Case {
        const char* name;
        QMap<QByteArray, QByteArray> environment;
        QList<QByteArray> unset;
    };
    const Case cases[] = {
        {"a Wayland session without XWayland",
         {{"WAYLAND_DISPLAY", "wayland-orvella-test"}},
         {"DISPLAY", "QT_QPA_PLATFORM"}},
        {"nothing at all", {}, {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}},
        {"a display nobody answers at", {{"DISPLAY", ":4093"}}, {"QT_QPA_PLATFORM"}},
    };
    for (const Case& c : cases) {
        ProgramUnderTest program(xvfb.display(), bus.address(), c.environment, c.unset);
        const auto status = program.process().waitForExit(std::chrono::seconds(10));
        EXPECT_EQ(status, 2) << c.name << ": " << program.output().toStdString();
        const QStringList lines = program.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << c.name << ": " << program.output().toStdString();
        EXPECT_EQ(lines[0], DisplayChoice::noDisplaySentence()) << c.name;
    }
}

} // namespace
