#include "ServiceFixture.h"

#include "audio/PowerModeManager.h"

#include <QSignalSpy>

#include <ostream>

namespace {

struct SleepTimer : ServiceFixture {
    void SetUp() override
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [](PowerModeSettings& s) { s.driftRefreshSeconds = 1000; });
    }
    int playPauses() const { return int(host.commands.count("Music: playpause")); }
};

TEST_F(SleepTimer, CountsDownAndPausesOnceWhenPlaying)
{
    host.play(App::music, track("Song", "Band", 5000), "playing");
    start();
    service->setSleepTimer(15);
    EXPECT_EQ(service->sleepTimerRemaining(), 900.0);
    test.advance(1.0);
    EXPECT_EQ(service->sleepTimerRemaining(), 899.0);
    test.advance(898.0);
    EXPECT_EQ(service->sleepTimerRemaining(), 1.0);
    EXPECT_EQ(playPauses(), 0);
    test.advance(1.0);
    EXPECT_FALSE(service->sleepTimerRemaining().has_value());
    EXPECT_EQ(playPauses(), 1);
    test.advance(120.0);
    EXPECT_EQ(playPauses(), 1);
}

TEST_F(SleepTimer, SendsNothingWhenPausedOrIdle)
{
    host.play(App::music, track("Song"), "paused");
    start();
    service->setSleepTimer(1);
    test.advance(61.0);
    EXPECT_FALSE(service->sleepTimerRemaining().has_value());
    EXPECT_EQ(playPauses(), 0);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(SleepTimer, RestartReplacesAndCancelStopsTheTicks)
{
    start();
    service->setSleepTimer(15);
    test.advance(10.0);
    service->setSleepTimer(30);
    EXPECT_EQ(service->sleepTimerRemaining(), 1800.0);
    QSignalSpy spy(service.get(), &NowPlayingService::sleepTimerRemainingChanged);
    test.advance(1.0);
    ASSERT_EQ(spy.count(), 1); // one countdown, not two
    EXPECT_EQ(service->sleepTimerRemaining(), 1799.0);

    service->cancelSleepTimer();
    EXPECT_FALSE(service->sleepTimerRemaining().has_value());
    spy.clear();
    test.advance(5.0);
    EXPECT_EQ(spy.count(), 0);
    service->cancelSleepTimer(); // without a countdown: publishes none again
    EXPECT_EQ(spy.count(), 1);
}

struct RemainingCase {
    const char* duration;
    const char* position;
    const char* text;
};

void PrintTo(const RemainingCase& c, std::ostream* os) { *os << c.duration << " less " << c.position; }

struct RemainingText : ServiceFixture, ::testing::WithParamInterface<RemainingCase> {};

TEST_P(RemainingText, FormatsTheTimeLeft)
{
    const RemainingCase& c = GetParam();
    host.setRunning(App::music, true);
    host.music().pollAnswer = QStringLiteral("T|||A|||L|||%1|||%2|||false|||1").arg(c.duration, c.position);
    start();
    EXPECT_EQ(service->timeRemainingText(), QString::fromUtf8(c.text)) << c.duration << " " << c.position;
}

INSTANTIATE_TEST_SUITE_P(Cases, RemainingText,
                         ::testing::Values(RemainingCase{"0", "0", ""}, RemainingCase{"200", "74.1", "-2:05"},
                                           RemainingCase{"3725", "0", "-62:05"}, RemainingCase{"200", "201", "-0:00"},
                                           RemainingCase{"-5", "0", ""}, RemainingCase{"59.99", "0", "-0:59"},
                                           RemainingCase{"1e300", "0", "-150000000000000000:00"}));

} // namespace
