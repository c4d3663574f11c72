#include "ServiceFixture.h"

#include "audio/PowerModeManager.h"
#include "library/RecentlyPlayedManager.h"

#include <QSignalSpy>

#include <cmath>

#include <ostream>

namespace {

struct Notifications : ServiceFixture {
    void SetUp() override
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [](PowerModeSettings& s) { s.driftRefreshSeconds = 1000; });
    }
    void deliver(App app, const QVariantMap& info)
    {
        host.post(app, info);
        TestContext::flushMainQueue();
    }
    int recordedCount() const { return int(RecentlyPlayedManager::shared().tracks().size()); }
};

QVariantMap playing(const QString& name, const QString& artist = "Band")
{
    return {{"Player State", "Playing"}, {"Name", name}, {"Artist", artist}, {"Album", "Album"}};
}

TEST_F(Notifications, ANewMusicTrackIsShownAndRecordedOnce)
{
    start();
    QVariantMap info = playing("Song");
    info.insert("Total Time", 215000);
    host.post(App::music, info);
    EXPECT_EQ(service->activePlayer(), Player::none); // applied on the main queue
    TestContext::flushMainQueue();
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
    EXPECT_EQ(service->title(), "Song");
    EXPECT_DOUBLE_EQ(service->duration(), 215);
    EXPECT_DOUBLE_EQ(service->elapsed(), 0);
    EXPECT_TRUE(service->isPlaying());
    EXPECT_EQ(recordedCount(), 1);
    EXPECT_EQ(RecentlyPlayedManager::shared().tracks().first().source, "appleMusic");

    test.advance(3.0); // the clock runs the position on
    info["Player State"] = "Paused";
    deliver(App::music, info);
    info["Player State"] = "Playing";
    deliver(App::music, info);
    EXPECT_DOUBLE_EQ(service->elapsed(), 3); // same track: not reset
    EXPECT_EQ(recordedCount(), 1);
    EXPECT_TRUE(host.unknownScripts.isEmpty());
}

TEST_F(Notifications, SpotifyTakesThePositionOfANewTrackOnly)
{
    start();
    QVariantMap info = playing("Song");
    info.insert("Duration", 200000.0);
    info.insert("Playback Position", 42.5);
    info.insert("Artwork URL", "https://i.example/a.jpg");
    deliver(App::spotify, info);
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    EXPECT_DOUBLE_EQ(service->elapsed(), 42.5);
    EXPECT_DOUBLE_EQ(service->duration(), 200);
    info["Playback Position"] = 100.0;
    deliver(App::spotify, info);
    EXPECT_DOUBLE_EQ(service->elapsed(), 42.5);
    EXPECT_EQ(recordedCount(), 1);
    EXPECT_EQ(RecentlyPlayedManager::shared().tracks().first().source, "spotify");
}

struct DurationCase {
    const char* poll; // the duration field the Music poll reported first
    QVariant totalTime; // the notification's value
    double expected;
};

void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << c.poll << " then " << c.totalTime.metaType().name() << " " << c.totalTime.toString().toStdString();
}

struct DurationTolerance : Notifications, ::testing::WithParamInterface<DurationCase> {};

TEST_P(DurationTolerance, OnlyADifferenceBeyondHalfASecondIsWritten)
{
    const DurationCase& c = GetParam();
    host.setRunning(App::music, true);
    host.music().pollAnswer = QStringLiteral("Song|||Band|||Album|||%1|||0|||true|||1").arg(c.poll);
    start();
    QVariantMap info = playing("Song");
    info.insert("Total Time", c.totalTime);
    deliver(App::music, info);
    EXPECT_DOUBLE_EQ(service->duration(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DurationTolerance,
                         ::testing::Values(DurationCase{"0", 215000, 215}, DurationCase{"214.6", 215000, 214.6},
                                           DurationCase{"214.4", 215000, 215},
                                           DurationCase{"100", QVariant("215000"), 100}, // text is not a number
                                           DurationCase{"100", QVariant(true), 100},
                                           DurationCase{"100", QVariant(std::nan("")), 100},
                                           DurationCase{"100", QVariant(INFINITY), 100},
                                           DurationCase{"100", QVariant(qulonglong(300000)), 300}));

TEST_F(Notifications, MissingStateActsAsStoppedAndKeepsTheTrack)
{
    host.play(App::music, {"Song", "Band", "Album", 100, {}}, "playing");
    start();
    ASSERT_TRUE(service->isPlaying());
    deliver(App::music, {{"Name", "Other"}});
    EXPECT_FALSE(service->isPlaying());
    EXPECT_EQ(service->title(), "Song");
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
}

TEST_F(Notifications, MistypedKeysFallBackToTheCurrentValues)
{
    host.play(App::music, {"Song", "Band", "Album", 100, {}}, "paused");
    start();
    deliver(App::music,
            {{"Player State", "Playing"}, {"Name", 42}, {"Artist", QStringList{"x"}}, {"Album", QVariant()}});
    EXPECT_EQ(service->title(), "Song");
    EXPECT_EQ(service->artist(), "Band");
    EXPECT_EQ(service->album(), "Album");
    EXPECT_TRUE(service->isPlaying());
    EXPECT_EQ(recordedCount(), 1); // the same key: not a new track
}

TEST_F(Notifications, TheOtherPlayerPlayingKeepsTheDisplay)
{
    host.play(App::spotify, {"S", "Band", "Album", 100, {}}, "playing");
    start();
    QSignalSpy spy(service.get(), &NowPlayingService::titleChanged);
    deliver(App::music, playing("M"));
    deliver(App::music, {{"Player State", "Paused"}, {"Name", "M"}});
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    EXPECT_EQ(service->title(), "S");
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(Notifications, IgnoredWhileTheSourceIsOffOrWithoutUserInfo)
{
    setSources(1);
    start();
    deliver(App::spotify, playing("S"));
    deliver(App::music, {});
    EXPECT_EQ(service->activePlayer(), Player::none);
    EXPECT_EQ(recordedCount(), 0);
}

TEST_F(Notifications, TheStickWindowDropsEverything)
{
    setSources(7);
    start();
    service->togglePlayPause(); // system audio: notifications are dropped for 5 s
    test.advance(4.9);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    deliver(App::music, {{"Player State", "Paused"}, {"Name", "M"}});
    deliver(App::music, playing("M"));
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(recordedCount(), 0);

    // The dropped pause did not end the command's engagement either.
    test.advance(0.2);
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);

    deliver(App::music, playing("M"));
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
}

TEST_F(Notifications, ANativePauseEndsTheEngagement)
{
    setSources(7);
    start();
    service->togglePlayPause();
    test.advance(6.0);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    deliver(App::spotify, {{"Player State", "Paused"}, {"Name", "S"}, {"Artist", "Band"}});
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    service->refresh(); // Spotify is not running: no paused player to fall back on
    EXPECT_EQ(service->activePlayer(), Player::none);
}

} // namespace
