// The built program, started under a private X server and session bus.
#include "library/AnalyticsManager.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "support/DbusSession.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramUnderTest.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/XvfbServer.h"
#include "windows/OnboardingWindowController.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

QByteArray settingsBytes()
{
    QFile file(UserDefaults::defaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ProgramInstances : ::testing::Test {
    XvfbServer xvfb;
    DbusSession bus;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(xvfb.isRunning(), xvfb.failure());
        ORVELLA_REQUIRE_SERVER(bus.isRunning(), bus.failure());
        // Past the first run, so the status window is the program's only one.
        UserDefaults(UserDefaults::defaultPath()).setBool(OnboardingWindowController::kCompleteKey, true);
    }

    bool statusWindowShows(ProgramUnderTest& program)
    {
        X11Probe probe(xvfb.display());
        return probe.isOpen() && waitFor([&] {
                   return program.process().isRunning()
                       && probe.findWindowByClass(QStringLiteral("orvella")).has_value();
               });
    }
};

TEST_F(ProgramInstances, ASecondStartSaysSoAndEndsLeavingTheFirstUntouched)
{
    ProgramUnderTest first(xvfb.display(), bus.address());
    ASSERT_TRUE(statusWindowShows(first)) << first.output().toStdString();
    const QByteArray settingsBefore = settingsBytes();

    ProgramUnderTest second(xvfb.display(), bus.address());
    const auto status = second.process().waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "the second start kept running";
    EXPECT_EQ(*status, 0);
    const QString said = second.output();
    EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("already running"))) << said.toStdString();

    EXPECT_TRUE(first.process().isRunning());
    EXPECT_EQ(settingsBytes(), settingsBefore);

    // Once the first has ended, the next start runs.
    first.process().signal(SIGTERM);
    ASSERT_EQ(first.process().waitForExit(10s), 0);
    ProgramUnderTest third(xvfb.display(), bus.address());
    EXPECT_TRUE(statusWindowShows(third)) << third.output().toStdString();
}

TEST_F(ProgramInstances, ALockLeftByAProgramThatWasKilledDoesNotStopTheNextStart)
{
    {
        ProgramUnderTest killed(xvfb.display(), bus.address());
        ASSERT_TRUE(statusWindowShows(killed)) << killed.output().toStdString();
        killed.process().signal(SIGKILL);
        ASSERT_TRUE(killed.process().waitForExit(10s).has_value());
    }
    ProgramUnderTest next(xvfb.display(), bus.address());
    EXPECT_TRUE(statusWindowShows(next)) << next.output().toStdString();
}

TEST_F(ProgramInstances, SigtermRightAfterASettingsChangeLeavesTheChangeOnDisk)
{
    // A due usage ping stores its time, then sends; the request arriving marks
    // the moment just after the change.
    LocalHttpServer pingServer;
    ASSERT_TRUE(pingServer.isListening());
    UserDefaults(UserDefaults::defaultPath())
        .setString(AnalyticsManager::kEndpointKey, pingServer.url(QStringLiteral("/ping")).toString());

    ProgramUnderTest program(xvfb.display(), bus.address());
    ASSERT_TRUE(waitFor([&] { return !pingServer.requests().isEmpty(); })) << program.output().toStdString();
    program.process().signal(SIGTERM);
    ASSERT_EQ(program.process().waitForExit(10s), 0) << program.output().toStdString();

    UserDefaults stored(UserDefaults::defaultPath());
    EXPECT_TRUE(stored.doubleValue(AnalyticsManager::kLastPingKey).has_value());
    EXPECT_FALSE(stored.string(AnalyticsManager::kInstallIdKey).value_or(QString()).isEmpty());
}

TEST(SingleInstanceLock, IsHeldUntilItsHolderGoes)
{
    EXPECT_TRUE(SingleInstance::lockPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    auto held = SingleInstance::claim();
    ASSERT_TRUE(held);
    EXPECT_FALSE(SingleInstance::claim());
    held.reset();
    EXPECT_TRUE(SingleInstance::claim());
}

} // namespace
