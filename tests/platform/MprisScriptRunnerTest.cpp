#include "platform/mpris/MprisScriptRunner.h"
#include "platform/PlayerScripts.h"
#include "platform/mpris/MprisPlayerDirectory.h"
#include "support/FakeMprisPlayer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QDBusObjectPath>

#include <thread>

#include <gtest/gtest.h>

namespace {

using App = PlayerScripts::App;
using Track = FakeMprisPlayer::Track;

const Track kBlueHour{QStringLiteral("/t/1"),
                      QStringLiteral("Blue Hour"),
                      {QStringLiteral("Lake")},
                      QStringLiteral("Shore"),
                      215'500'000,
                      QStringLiteral("https://i.example/blue.jpg")};

class MprisScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(bus_.isRunning(), bus_.failure());
        spotify_ = std::make_unique<FakeMprisPlayer>(bus_.address(), QStringLiteral("org.mpris.MediaPlayer2.spotify"),
                                                     QStringLiteral("Spotify"));
        music_ = std::make_unique<FakeMprisPlayer>(bus_.address(), QStringLiteral("org.mpris.MediaPlayer2.vlc"),
                                                   QStringLiteral("VLC media player"));
        players_ = std::make_shared<MprisPlayerDirectory>(bus_.connection());
        ASSERT_TRUE(waitFor([&] { return players_->isSettled() && players_->player(MprisRole::music); }));
        runner_ = std::make_unique<MprisScriptRunner>(players_, context_.context().clockHandle());
    }

    FakeMprisPlayer& player(App app) { return app == App::spotify ? *spotify_ : *music_; }

    void play(App app, const Track& track, qint64 positionUs)
    {
        player(app).setTrack(track);
        player(app).setPositionUs(positionUs);
        player(app).setStatus(QStringLiteral("Playing"));
    }

    std::optional<QString> poll(App app) { return runner_->run(PlayerScripts::poll(app)); }

    TestContext context_;
    MprisTestBus bus_;
    std::unique_ptr<FakeMprisPlayer> spotify_;
    std::unique_ptr<FakeMprisPlayer> music_;
    std::shared_ptr<MprisPlayerDirectory> players_;
    std::unique_ptr<MprisScriptRunner> runner_;
};

TEST_F(MprisScriptRunnerTest, PollAnswersInEachPlayersFormat)
{
    play(App::spotify, kBlueHour, 12'500'000);
    EXPECT_EQ(poll(App::spotify),
              QStringLiteral("Blue Hour|||Lake|||Shore|||215500|||12.5|||true|||https://i.example/blue.jpg"));

    Track duet = kBlueHour;
    duet.artists = {QStringLiteral("Lake"), QStringLiteral("River")};
    play(App::music, duet, 3'000'000);
    music_->setStatus(QStringLiteral("Paused"));
    // Music: seconds as a real number, the track id, then the player's own cover when it has one.
    EXPECT_EQ(
        poll(App::music),
        QStringLiteral("Blue Hour|||Lake, River|||Shore|||215.5|||3|||false|||/t/1|||https://i.example/blue.jpg"));
    duet.artUrl.clear();
    play(App::music, duet, 3'000'000);
    music_->setStatus(QStringLiteral("Paused"));
    EXPECT_EQ(poll(App::music), QStringLiteral("Blue Hour|||Lake, River|||Shore|||215.5|||3|||false|||/t/1"));
}

TEST_F(MprisScriptRunnerTest, PollSaysStoppedWithoutATrackOrWhenStopped)
{
    spotify_->setTrack(kBlueHour);
    spotify_->setStatus(QStringLiteral("Stopped"));
    EXPECT_EQ(poll(App::spotify), QStringLiteral("STOPPED"));

    spotify_->setStatus(QStringLiteral("Playing"));
    spotify_->setRawMetadata(
        {{QStringLiteral("mpris:trackid"),
          QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))}});
    EXPECT_EQ(poll(App::spotify), QStringLiteral("STOPPED"));
}

TEST_F(MprisScriptRunnerTest, OtherTextsAndAbsentPlayersGetNoAnswer)
{
    play(App::spotify, kBlueHour, 0);
    const QStringList texts{
        PlayerScripts::poll(App::spotify) + QLatin1Char('\n'),
        PlayerScripts::poll(App::spotify).replace(QStringLiteral("Spotify"), QStringLiteral("spotify")),
        PlayerScripts::musicLove(),
        PlayerScripts::musicDislike(),
        PlayerScripts::musicReaction(),
        PlayerScripts::spotifySaveKeystroke(),
        PlayerScripts::musicWrapped(QStringLiteral("set loved of current track to false")),
        QStringLiteral("tell application \"Spotify\" to set player position to 1; do shell script \"x\""),
        QStringLiteral("tell application \"Spotify\" to set player position to nan"),
        QStringLiteral("tell application \"Finder\" to playpause"),
        QString(),
    };
    for (const QString& text : texts)
        EXPECT_EQ(runner_->run(text), std::nullopt) << text.toStdString();
    EXPECT_TRUE(spotify_->calls().isEmpty());

    spotify_->quit();
    ASSERT_TRUE(waitFor([&] { return !players_->player(MprisRole::spotify); }));
    EXPECT_EQ(poll(App::spotify), std::nullopt);
    EXPECT_EQ(runner_->run(PlayerScripts::playPause(App::spotify)), std::nullopt);
}

struct CommandCase {
    const char* label;
    std::function<QString()> script;
    App app;
    const char* capability; // switched off for the second half of the case
    const char* expectedCall;
};
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.label; }

class MprisCommandTest : public MprisScriptRunnerTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MprisCommandTest, IsSentOnlyWhenThePlayerCan)
{
    // Play/pause leaves the player paused, so its second half needs CanPlay.
    const CommandCase& c = GetParam();
    FakeMprisPlayer& target = player(c.app);
    play(c.app, kBlueHour, 1'000'000);
    EXPECT_EQ(runner_->run(c.script()), QString());
    EXPECT_EQ(target.calls(), QStringList{QString::fromLatin1(c.expectedCall)});
    EXPECT_TRUE(player(c.app == App::music ? App::spotify : App::music).calls().isEmpty());

    target.setCapability(QString::fromLatin1(c.capability), false);
    EXPECT_EQ(runner_->run(c.script()), std::nullopt);
    EXPECT_EQ(target.calls().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MprisCommandTest,
    ::testing::Values(CommandCase{"playPauseSpotify", [] { return PlayerScripts::playPause(App::spotify); },
                                  App::spotify, "CanPlay", "PlayPause"},
                      CommandCase{"playPauseMusic", [] { return PlayerScripts::playPause(App::music); }, App::music,
                                  "CanPlay", "PlayPause"},
                      CommandCase{"next", [] { return PlayerScripts::nextTrack(App::spotify); }, App::spotify,
                                  "CanGoNext", "Next"},
                      CommandCase{"previous", [] { return PlayerScripts::previousTrack(App::music); }, App::music,
                                  "CanGoPrevious", "Previous"},
                      CommandCase{"seekSpotify", [] { return PlayerScripts::seek(App::spotify, 42.0); }, App::spotify,
                                  "CanSeek", "SetPosition /t/1 42000000"},
                      CommandCase{"seekMusicFraction", [] { return PlayerScripts::seek(App::music, 83.25); },
                                  App::music, "CanSeek", "SetPosition /t/1 83250000"},
                      CommandCase{"pauseIfPlaying", [] { return PlayerScripts::pauseIfPlaying(App::spotify); },
                                  App::spotify, "CanPause", "Pause"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(MprisScriptRunnerTest, PlayPauseOfAPausedPlayerNeedsCanPlay)
{
    spotify_->setTrack(kBlueHour);
    spotify_->setStatus(QStringLiteral("Paused"));
    spotify_->setCapability(QStringLiteral("CanPause"), false);
    EXPECT_EQ(runner_->run(PlayerScripts::playPause(App::spotify)), QString());
    EXPECT_EQ(spotify_->status(), QStringLiteral("Playing"));
    // Paused already: nothing to pause.
    spotify_->setStatus(QStringLiteral("Paused"));
    spotify_->setCapability(QStringLiteral("CanPause"), true);
    EXPECT_EQ(runner_->run(PlayerScripts::pauseIfPlaying(App::spotify)), std::nullopt);
    EXPECT_EQ(spotify_->calls(), QStringList{QStringLiteral("PlayPause")});
}

TEST_F(MprisScriptRunnerTest, SeekWithoutATrackIdMovesByTheDifference)
{
    Track anonymous = kBlueHour;
    anonymous.id.clear();
    play(App::music, anonymous, 10'000'000);
    ASSERT_TRUE(poll(App::music));
    EXPECT_EQ(runner_->run(PlayerScripts::seek(App::music, 25.0)), QString());
    EXPECT_EQ(music_->calls(), QStringList{QStringLiteral("Seek 15000000")});
    EXPECT_EQ(music_->positionUs(), 25'000'000);
}

TEST_F(MprisScriptRunnerTest, KeepsItsOwnPositionWhenThePlayerReportsNoneOrAStuckZero)
{
    play(App::spotify, kBlueHour, 10'000'000);
    EXPECT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||10|||true|||")));

    spotify_->setPositionStuck(true);
    context_.clock().advance(5);
    EXPECT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||15|||true|||"))) << poll(App::spotify)->toStdString();

    spotify_->setPositionMissing(true);
    spotify_->setRate(2.0);
    context_.clock().advance(1);
    ASSERT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||16|||true|||")));
    context_.clock().advance(1);
    EXPECT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||18|||true|||")));

    // Paused: it stays where it is.
    spotify_->setStatus(QStringLiteral("Paused"));
    context_.clock().advance(1);
    ASSERT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||20|||false|||")));
    context_.clock().advance(30);
    EXPECT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||20|||false|||")));

    // A seek of ours is where it goes on from; it never runs past the end.
    spotify_->setStatus(QStringLiteral("Playing"));
    spotify_->setRate(1.0);
    ASSERT_EQ(runner_->run(PlayerScripts::seek(App::spotify, 210.0)), QString());
    context_.clock().advance(60);
    EXPECT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||215.5|||true|||")));

    // A new track starts from what the player says.
    Track next = kBlueHour;
    next.id = QStringLiteral("/t/2");
    spotify_->setTrack(next);
    EXPECT_TRUE(poll(App::spotify)->contains(QStringLiteral("|||0|||true|||")));
}

TEST_F(MprisScriptRunnerTest, BadMetadataStillGivesSevenFields)
{
    spotify_->setStatus(QStringLiteral("Playing"));
    const QString huge(1 << 20, QLatin1Char('x'));
    const struct {
        QVariantMap metadata;
        QStringList fields;
    } cases[] = {
        // Wrong D-Bus types: an i for the length, a plain string for the artists, a number for a title.
        {{{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/t/9")))},
          {QStringLiteral("xesam:title"), 42},
          {QStringLiteral("xesam:artist"), QStringLiteral("Solo")},
          {QStringLiteral("mpris:length"), 215'000'000}},
         {QString(), QStringLiteral("Solo"), QString(), QStringLiteral("215000"), QStringLiteral("0"),
          QStringLiteral("true"), QString()}},
        // Missing keys but a title.
        {{{QStringLiteral("xesam:title"), QStringLiteral("Only a title")}},
         {QStringLiteral("Only a title"), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("true"), QString()}},
        // Separators inside the names do not cut the answer apart.
        {{{QStringLiteral("xesam:title"), QStringLiteral("A|||B")},
          {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("|Edge|")}},
          {QStringLiteral("xesam:album"), QStringLiteral("x | y")}},
         {QStringLiteral("A\uFF5C\uFF5C\uFF5CB"), QStringLiteral("\uFF5CEdge\uFF5C"), QStringLiteral("x | y"),
          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("true"), QString()}},
        // Huge texts are cut where they enter; a huge address is dropped.
        {{{QStringLiteral("xesam:title"), huge},
          {QStringLiteral("xesam:artist"), QStringList{huge, huge}},
          {QStringLiteral("xesam:album"), huge},
          {QStringLiteral("mpris:artUrl"), QStringLiteral("https://i.example/") + huge},
          {QStringLiteral("mpris:length"), -5}},
         {huge.left(1000), huge.left(1000), huge.left(1000), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("true"), QString()}},
    };
    for (const auto& c : cases) {
        spotify_->setRawMetadata(c.metadata);
        const auto answer = poll(App::spotify);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->split(QStringLiteral("|||")), c.fields) << answer->left(200).toStdString();
    }
}

TEST_F(MprisScriptRunnerTest, AnUntaggedLocalFileIsNamedAfterItsFile)
{
    spotify_->setStatus(QStringLiteral("Playing"));
    const struct {
        QVariantMap metadata;
        QString title;
    } cases[] = {
        // What VLC sends for a file without tags: an address and no title.
        {{{QStringLiteral("xesam:url"), QStringLiteral("file:///music/Slow%20River.wav")}},
         QStringLiteral("Slow River")},
        {{{QStringLiteral("xesam:title"), QString()},
          {QStringLiteral("xesam:url"), QStringLiteral("file:///m/Track.01.flac")}},
         QStringLiteral("Track.01")},
        // A title from the player always wins.
        {{{QStringLiteral("xesam:title"), QStringLiteral("Tagged")},
          {QStringLiteral("xesam:url"), QStringLiteral("file:///m/x.mp3")}},
         QStringLiteral("Tagged")},
        // With an artist but no title the file's name is not used: a cover
        // search for the two would send it out.
        {{{QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Band")}},
          {QStringLiteral("xesam:url"), QStringLiteral("file:///m/private%20name.mp3")}},
         QStringLiteral("STOPPED")},
        // A stream's address or a folder is no name: still no track to show.
        {{{QStringLiteral("xesam:url"), QStringLiteral("https://radio.example/live/stream.mp3")}},
         QStringLiteral("STOPPED")},
        {{{QStringLiteral("xesam:url"), QStringLiteral("file:///music/")}}, QStringLiteral("STOPPED")},
    };
    for (const auto& c : cases) {
        spotify_->setRawMetadata(c.metadata);
        const auto answer = poll(App::spotify);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->split(QStringLiteral("|||")).value(0), c.title) << answer->toStdString();
    }
}

TEST_F(MprisScriptRunnerTest, APlayerThatNeverAnswersIsNoAnswerAndIsNotAskedAgainInTheSamePass)
{
    play(App::music, kBlueHour, 0);
    music_->setHung(true);
    EXPECT_EQ(poll(App::music), std::nullopt);
    // Answers again, but within the same pass it is not waited for twice.
    music_->setHung(false);
    EXPECT_EQ(poll(App::music), std::nullopt);
    EXPECT_EQ(runner_->run(PlayerScripts::playPause(App::music)), std::nullopt);
    // The other player is asked as usual.
    play(App::spotify, kBlueHour, 0);
    EXPECT_TRUE(poll(App::spotify));

    TestContext::flushMainQueue();
    EXPECT_TRUE(poll(App::music));
}

TEST_F(MprisScriptRunnerTest, APlayerThatVanishesMidCallIsNoAnswer)
{
    play(App::spotify, kBlueHour, 0);
    spotify_->setHung(true);
    std::thread vanish([&] {
        if (spotify_->waitForUnansweredCall(std::chrono::seconds(5)))
            spotify_->vanish();
    });
    EXPECT_EQ(poll(App::spotify), std::nullopt);
    vanish.join();
    ASSERT_TRUE(waitFor([&] { return !players_->player(MprisRole::spotify); }));
    EXPECT_EQ(poll(App::spotify), std::nullopt);
}

class MprisTrackListTest : public MprisScriptRunnerTest {
protected:
    void SetUp() override
    {
        MprisScriptRunnerTest::SetUp();
        if (IsSkipped())
            return;
        const QStringList titles{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Th###ree"),
                                 QStringLiteral("Four")};
        for (int i = 0; i < titles.size(); ++i)
            tracks_.append(Track{QStringLiteral("/t/%1").arg(i + 1),
                                 titles[i],
                                 {QStringLiteral("Band")},
                                 QStringLiteral("LP"),
                                 100'000'000,
                                 {}});
        music_->setTrackList(tracks_);
        play(App::music, tracks_[1], 0);
    }
    QList<Track> tracks_;
};

TEST_F(MprisTrackListTest, UpNextListsTheTracksAfterTheCurrentOne)
{
    EXPECT_EQ(runner_->run(PlayerScripts::musicUpNext(8)),
              QStringLiteral("3|||Th\uFF03\uFF03\uFF03ree|||Band###4|||Four|||Band###"));
    EXPECT_EQ(runner_->run(PlayerScripts::musicUpNext(1)), QStringLiteral("3|||Th\uFF03\uFF03\uFF03ree|||Band###"));
    EXPECT_EQ(runner_->run(PlayerScripts::musicUpNext(0)), QString());
    music_->setTrack(tracks_[3]);
    EXPECT_EQ(runner_->run(PlayerScripts::musicUpNext(8)), QString());
    music_->setTrack(Track{QStringLiteral("/t/99"), QStringLiteral("Elsewhere"), {}, {}, 0, {}});
    EXPECT_EQ(runner_->run(PlayerScripts::musicUpNext(8)), QString());
    EXPECT_EQ(runner_->run(QStringLiteral("tell application \"Music\" to count tracks")), QStringLiteral("4"));
}

TEST_F(MprisTrackListTest, PlayTrackGoesToThatTrack)
{
    EXPECT_EQ(runner_->run(PlayerScripts::musicPlayTrack(4)), QString());
    EXPECT_EQ(music_->calls(), QStringList{QStringLiteral("GoTo /t/4")});
    EXPECT_EQ(music_->currentTrackId(), QStringLiteral("/t/4"));
    for (const qint64 index : {qint64(0), qint64(5), qint64(-1)})
        EXPECT_EQ(runner_->run(PlayerScripts::musicPlayTrack(index)), std::nullopt) << index;
    music_->setCapability(QStringLiteral("CanControl"), false);
    EXPECT_EQ(runner_->run(PlayerScripts::musicPlayTrack(1)), std::nullopt);
    EXPECT_EQ(music_->calls().size(), 1);
}

TEST_F(MprisScriptRunnerTest, WithoutATrackListUpNextAndPlayTrackGetNoAnswer)
{
    play(App::music, kBlueHour, 0);
    EXPECT_EQ(runner_->run(PlayerScripts::musicUpNext(8)), std::nullopt);
    EXPECT_EQ(runner_->run(PlayerScripts::musicPlayTrack(1)), std::nullopt);
    EXPECT_TRUE(music_->calls().isEmpty());
    // The permission probe answers while the player is there.
    EXPECT_EQ(runner_->run(QStringLiteral("tell application \"Spotify\" to count tracks")), QStringLiteral("0"));
}

} // namespace
