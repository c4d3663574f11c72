#include "ServiceFixture.h"

#include "audio/PowerModeManager.h"
#include "design/ThemeManager.h"
#include "library/ListeningStats.h"

#include <QSignalSpy>

#include <ostream>

namespace {

void setDriftRefresh(std::int64_t seconds)
{
    PowerModeManager::shared().updateSettings(PowerMode::normal,
                                              [seconds](PowerModeSettings& s) { s.driftRefreshSeconds = seconds; });
}

struct Model : ServiceFixture {};

TEST_F(Model, StartsIdleAndLogsTheFirstPass)
{
    start();
    EXPECT_EQ(service->title(), "Not Playing");
    EXPECT_EQ(service->activePlayer(), Player::none);
    EXPECT_FALSE(service->isPlaying());
    EXPECT_FALSE(service->artwork().has_value());
    EXPECT_EQ(newLog(),
              QStringList({"refresh: srcs=3 am=false sp=false active=none stuck=false", "refresh: clearing state"}));
}

TEST_F(Model, ShowsWhatTheFirstPassFoundBeforeTheConstructorReturns)
{
    host.play(App::spotify, {"Blue Hour", "Lake", "Shore", 215.5, "https://i.example/a.jpg"}, "paused", 12);
    start();
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    EXPECT_EQ(service->title(), "Blue Hour");
    EXPECT_EQ(service->artist(), "Lake");
    EXPECT_EQ(service->album(), "Shore");
    EXPECT_DOUBLE_EQ(service->duration(), 215.5);
    EXPECT_DOUBLE_EQ(service->elapsed(), 12);
    EXPECT_FALSE(service->isPlaying());
    EXPECT_TRUE(host.unknownScripts.isEmpty());
}

struct TickCase {
    const char* name;
    double duration;
    double position;
    const char* state;
    int ticks;
    double expected;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

struct Tick : ServiceFixture, ::testing::WithParamInterface<TickCase> {};

TEST_P(Tick, AdvancesElapsedOnlyWhilePlayingAndBelowTheDuration)
{
    const TickCase& c = GetParam();
    setDriftRefresh(1000); // no re-poll that would reset the position
    host.play(App::music, track("Song", "Band", c.duration), c.state, c.position);
    start();
    for (int i = 0; i < c.ticks; ++i)
        test.advance(1.0);
    EXPECT_DOUBLE_EQ(service->elapsed(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Tick,
                         ::testing::Values(TickCase{"stops at the duration", 200, 198, "playing", 4, 200},
                                           TickCase{"may pass it by less than a second", 200, 199.5, "playing", 3,
                                                    200.5},
                                           TickCase{"paused stays", 200, 50, "paused", 5, 50},
                                           TickCase{"no duration, no advance", 0, 0, "playing", 3, 0}));

TEST_F(Model, RefreshCadenceFollowsDriftRefreshSeconds)
{
    host.play(App::music, track("Song"), "playing");
    for (const std::int64_t drift : {0, -3, 1}) {
        setDriftRefresh(drift);
        start();
        const int before = host.polls(App::music);
        test.advance(3.0);
        EXPECT_EQ(host.polls(App::music) - before, 3) << "drift " << drift;
        service.reset();
    }
    setDriftRefresh(5);
    start();
    QList<int> refreshedAt;
    for (int tick = 1; tick <= 15; ++tick) {
        const int before = host.polls(App::music);
        test.advance(1.0);
        if (host.polls(App::music) != before)
            refreshedAt.append(tick);
    }
    EXPECT_EQ(refreshedAt, QList<int>({5, 10, 15}));
}

TEST_F(Model, CountsListeningTimeOnlyWithAnArtist)
{
    setDriftRefresh(1000);
    host.play(App::music, track("Song", "Band"), "playing");
    start();
    test.advance(3.0);
    EXPECT_DOUBLE_EQ(service->stats().todayListeningTime(), 3);
    service.reset();

    // The first service saved its 3 s as it went; nothing is added to them.
    host.play(App::music, track("Noise", ""), "playing");
    start();
    test.advance(3.0);
    EXPECT_DOUBLE_EQ(service->stats().todayListeningTime(), 3);
}

TEST_F(Model, EveryPollAnnouncesEachPropertyAgain)
{
    setDriftRefresh(1);
    host.play(App::music, track("Song"), "paused");
    start();
    QSignalSpy titles(service.get(), &NowPlayingService::titleChanged);
    QSignalSpy players(service.get(), &NowPlayingService::activePlayerChanged);
    test.advance(2.0);
    EXPECT_EQ(titles.count(), 2);
    EXPECT_EQ(players.count(), 2);
}

TEST_F(Model, TheClockEndsWithTheService)
{
    host.play(App::music, track("Song"), "playing");
    setDriftRefresh(1);
    start();
    service.reset();
    const int before = host.polls(App::music);
    test.advance(5.0);
    EXPECT_EQ(host.polls(App::music), before);
}

TEST_F(Model, TheQueueIsAskedForOncePerTurnToSpotify)
{
    host.play(App::spotify, track("S"), "paused");
    start();
    service->refresh(); // spotify -> spotify: no new request
    newLog();
    EXPECT_EQ(queueRequests, 1);
    // Past the pause the queue client keeps after a failed fetch.
    test.advance(5);
    newLog();
    EXPECT_EQ(queueRequests, 1);
    host.setRunning(App::spotify, false);
    service->refresh();
    host.setRunning(App::spotify, true);
    service->refresh();
    newLog();
    EXPECT_EQ(queueRequests, 2);
    host.post(App::music, {{"Player State", "Playing"}, {"Name", "M"}}); // Spotify paused: Music takes over
    TestContext::flushMainQueue();
    ASSERT_EQ(service->activePlayer(), Player::appleMusic);
    newLog();
    EXPECT_EQ(queueRequests, 2);
}

TEST_F(Model, ClearingTheArtworkReachesTheTheme)
{
    host.play(App::music, track("M"), "playing");
    start();
    ThemeManager::shared().updateArtwork(QImage(4, 4, QImage::Format_RGB32));
    host.setRunning(App::music, false);
    service->refresh();
    EXPECT_FALSE(ThemeManager::shared().lastArtwork().has_value());
}

} // namespace
