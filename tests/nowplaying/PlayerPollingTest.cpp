#include "ServiceFixture.h"

#include "audio/PowerModeManager.h"
#include "library/RecentlyPlayedManager.h"

#include <QSignalSpy>

#include <ostream>

namespace {

struct Polling : ServiceFixture {
    void SetUp() override
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [](PowerModeSettings& s) { s.driftRefreshSeconds = 1000; });
    }
    void answer(App app, std::optional<QString> text)
    {
        host.setRunning(app, true);
        host.player(app).pollAnswer = std::move(text);
    }
    QStringList recorded() const
    {
        QStringList titles;
        for (const PlayedTrack& t : RecentlyPlayedManager::shared().tracks())
            titles.append(t.title + "/" + t.artist + "/" + t.source);
        return titles;
    }
};

TEST_F(Polling, AnswersThatAreNotATrackChangeNothing)
{
    host.play(App::music, {"Kept", "Band", "Album", 100, {}}, "paused", 7);
    start();
    ASSERT_EQ(service->title(), "Kept");
    for (const std::optional<QString>& bad :
         {std::optional<QString>("STOPPED"), std::optional<QString>(), std::optional<QString>("a|||b|||c|||1|||2")}) {
        host.music().pollAnswer = bad;
        QSignalSpy titles(service.get(), &NowPlayingService::titleChanged);
        service->refresh();
        // The selection moves on and clears, but the poll itself wrote nothing first.
        EXPECT_EQ(service->activePlayer(), Player::none);
        EXPECT_EQ(titles.count(), 1);
        EXPECT_EQ(service->title(), "Not Playing");
        host.music().pollAnswer.reset();
        service->refresh();
        ASSERT_EQ(service->title(), "Kept");
    }
}

TEST_F(Polling, PlayingOnlyTakesOnlyAPlayingAnswer)
{
    answer(App::music, "T|||A|||L|||10|||3|||false|||1");
    start();
    EXPECT_EQ(newLog().last(), "refresh: -> appleMusic (paused)");
    EXPECT_FALSE(service->isPlaying());
    EXPECT_EQ(host.polls(App::music), 2); // asked for a playing track first
}

struct NumberCase {
    const char* field;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

struct NumberReading : Polling, ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberReading, WholeFieldInTheCLocaleOrZero)
{
    const NumberCase& c = GetParam();
    answer(App::music, QStringLiteral("T|||A|||L|||%1|||%1|||true|||1").arg(QString::fromUtf8(c.field)));
    answer(App::spotify, std::nullopt);
    start();
    EXPECT_DOUBLE_EQ(service->duration(), c.value) << c.field;
    EXPECT_DOUBLE_EQ(service->elapsed(), c.value) << c.field;
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberReading,
                         ::testing::Values(NumberCase{"215.5", 215.5}, NumberCase{"215,5", 0}, NumberCase{" 215", 0},
                                           NumberCase{"215 ", 0}, NumberCase{"", 0}, NumberCase{"12abc", 0},
                                           NumberCase{"1e3", 1000}, NumberCase{"-2.5E-1", -0.25}, NumberCase{"+5", 5},
                                           NumberCase{"5.", 5}, NumberCase{".5", 0.5}, NumberCase{"inf", 0},
                                           NumberCase{"nan", 0}, NumberCase{"1e999", 0}, NumberCase{"0x10", 0},
                                           NumberCase{"٣", 0}));

TEST_F(Polling, SpotifyDurationIsMillisecondsAndArtworkIsTrimmed)
{
    answer(App::spotify, "T|||A|||L|||215500|||1.5|||true|||https://i.example/x.jpg\n");
    start();
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    EXPECT_DOUBLE_EQ(service->duration(), 215.5);
    EXPECT_DOUBLE_EQ(service->elapsed(), 1.5);
    EXPECT_TRUE(service->isPlaying());
}

TEST_F(Polling, ASeparatorInsideATitleSplitsLikeAnyOther)
{
    answer(App::music, "Left|||Right|||Artist|||Album|||100|||5|||true|||1");
    start();
    EXPECT_EQ(service->title(), "Left");
    EXPECT_EQ(service->artist(), "Right");
    EXPECT_EQ(service->album(), "Artist");
    EXPECT_DOUBLE_EQ(service->duration(), 0); // "Album" does not read
    EXPECT_DOUBLE_EQ(service->elapsed(), 100);
    EXPECT_FALSE(service->isPlaying()); // field 6 is "5"
}

TEST_F(Polling, RecordsANewTitleOrArtistOnce)
{
    answer(App::music, "Song|||Band|||One|||10|||1|||true|||1");
    start();
    service->refresh();
    host.music().pollAnswer = "Song|||Band|||Other album|||10|||2|||true|||1";
    service->refresh();
    host.music().pollAnswer = "Song|||Other band|||One|||10|||2|||true|||1";
    service->refresh();
    EXPECT_EQ(recorded(), QStringList({"Song/Other band/appleMusic", "Song/Band/appleMusic"}));
}

TEST_F(Polling, ATrackANotificationRecordedIsNotRecordedAgain)
{
    host.setRunning(App::spotify, true);
    start();
    host.post(App::spotify, {{"Player State", "Playing"}, {"Name", "Song"}, {"Artist", "Band"}, {"Album", "L"}});
    TestContext::flushMainQueue();
    ASSERT_EQ(recorded().size(), 1);
    host.spotify().pollAnswer = "Song|||Band|||L|||1000|||1|||true|||";
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    EXPECT_EQ(recorded().size(), 1);
}

TEST_F(Polling, HungPlayersCostOneTimeLimitPerTenSecondsAndKeepTheStateShown)
{
    host.play(App::music, track("Song"), "paused");
    host.play(App::spotify, track("Other"), "paused");
    start();
    ASSERT_EQ(service->activePlayer(), Player::appleMusic);
    host.music().hangs = true;
    host.spotify().hangs = true;
    QSignalSpy titles(service.get(), &NowPlayingService::titleChanged);
    const auto asked = [&](App app) { return host.polls(app); };
    const int music = asked(App::music);
    const int spotify = asked(App::spotify);

    // One pass waits one time limit in all: Spotify is not asked once Music used it up.
    const double start = test.clock().now();
    service->refresh();
    EXPECT_DOUBLE_EQ(test.clock().now() - start, 2.0);
    EXPECT_EQ(asked(App::music) - music, 1);
    EXPECT_EQ(asked(App::spotify) - spotify, 0);
    // The hung player's state stays as it was shown.
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
    EXPECT_EQ(service->title(), QStringLiteral("Song"));
    EXPECT_EQ(titles.count(), 0);

    // Within the next 10 s Music is left alone; Spotify gets a short limit only.
    test.clock().advance(1.0);
    service->refresh();
    EXPECT_EQ(asked(App::music) - music, 1);
    EXPECT_EQ(asked(App::spotify) - spotify, 1);
    EXPECT_EQ(host.timeLimits.last(), 250);
    EXPECT_DOUBLE_EQ(test.clock().now() - start, 3.25);
    // Then neither is asked, and a command to the hung one answers at once.
    const qsizetype sent = host.scripts.size();
    test.clock().advance(5.0);
    service->refresh();
    service->togglePlayPause();
    service->nextTrack();
    EXPECT_EQ(host.scripts.size(), sent);
    EXPECT_TRUE(host.commands.isEmpty());
    EXPECT_DOUBLE_EQ(test.clock().now() - start, 8.25);
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);

    // Ten seconds after its time-out Music is asked again, with the whole limit.
    host.music().hangs = false;
    test.clock().advance(12.0 - 8.25);
    service->refresh();
    EXPECT_EQ(host.timeLimits.last(), 2000);
    EXPECT_GT(asked(App::music) - music, 1);
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
    EXPECT_DOUBLE_EQ(test.clock().now() - start, 12.0);
}

TEST_F(Polling, EveryScriptSentIsOneThePlayersKnow)
{
    host.play(App::music, track("Song"), "paused");
    host.play(App::spotify, track("Other"), "paused");
    start();
    service->refresh();
    EXPECT_TRUE(host.unknownScripts.isEmpty()) << host.unknownScripts.join("\n---\n").toStdString();
    EXPECT_GE(host.polls(App::music), 2);
    EXPECT_GE(host.polls(App::spotify), 2);
}

} // namespace
