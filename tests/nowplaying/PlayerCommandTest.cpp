#include "ServiceFixture.h"

#include "audio/PowerModeManager.h"
#include "nowplaying/MediaKeys.h"
#include "platform/Clipboard.h"

#include <cmath>
#include <functional>

#include <ostream>

namespace {

class RecordingClipboard final : public Clipboard {
public:
    void setText(const QString& value) override { text_ = value; }
    QString text() const override { return text_; }

private:
    QString text_;
};

struct Commands : ServiceFixture {
    void SetUp() override
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [](PowerModeSettings& s) { s.driftRefreshSeconds = 1000; });
        test.context().platform().clipboard = std::make_unique<RecordingClipboard>();
    }
    // Seconds until the next selection pass, as far as 1 s away.
    std::optional<double> refreshDelay()
    {
        newLog();
        for (int step = 1; step <= 10; ++step) {
            test.advance(0.1);
            for (const QString& line : newLog())
                if (line.startsWith("refresh: srcs="))
                    return std::round(step) / 10.0;
        }
        return std::nullopt;
    }
};

FakePlayerHost::Track song(const char* title, double duration = 200) { return {title, "Band", "Album", duration, {}}; }

// Which player each situation makes the command target.
struct TargetCase {
    const char* name;
    std::int64_t sources;
    std::function<void(FakePlayerHost&)> players;
    bool startPlaying; // the players are set before start-up (so one may become active)
    const char* playPauseCommand; // what the host carried out, or "" for a media key / nothing
    std::optional<MediaKeys::Key> key;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

const TargetCase kTargets[] = {
    {"the active player first", 3,
     [](FakePlayerHost& h) {
         h.play(App::music, song("M"), "paused");
         h.setRunning(App::spotify, true);
     },
     true, "Music: playpause", std::nullopt},
    {"no active player: Spotify before Music", 3,
     [](FakePlayerHost& h) {
         h.setRunning(App::music, true);
         h.setRunning(App::spotify, true);
     },
     false, "Spotify: playpause", std::nullopt},
    {"no active player: a running Music", 3, [](FakePlayerHost& h) { h.setRunning(App::music, true); }, false,
     "Music: playpause", std::nullopt},
    {"a switched-off Spotify is passed over", 5,
     [](FakePlayerHost& h) {
         h.setRunning(App::music, false);
         h.setRunning(App::spotify, true);
     },
     false, "", MediaKeys::Key::playPause},
    {"system audio when enabled", 7, [](FakePlayerHost&) {}, false, "", MediaKeys::Key::playPause},
    {"nothing", 3, [](FakePlayerHost&) {}, false, "", std::nullopt},
};

struct CommandTarget : Commands, ::testing::WithParamInterface<TargetCase> {};

TEST_P(CommandTarget, PlayPauseGoesToTheTarget)
{
    const TargetCase& c = GetParam();
    setSources(c.sources);
    if (c.startPlaying)
        c.players(host);
    start();
    if (!c.startPlaying)
        c.players(host);
    newLog();
    service->togglePlayPause();
    EXPECT_EQ(host.commands.join(","), QString::fromUtf8(c.playPauseCommand)) << c.name;
    EXPECT_EQ(sentKeys(), c.key ? QList<MediaKeys::Key>{*c.key} : QList<MediaKeys::Key>{}) << c.name;
    // The media key writes its line at once; the service's goes through its queue.
    const QStringList log = newLog();
    EXPECT_EQ(log.filter("togglePlayPause: target=").size(), 1);
    EXPECT_EQ(log.filter("MediaKey playPause \u2192 broadcast (front=?)").size(), c.key ? 1 : 0);
    EXPECT_TRUE(host.unknownScripts.isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Situations, CommandTarget, ::testing::ValuesIn(kTargets));

TEST_F(Commands, PlayPauseLogsTargetActiveAndTrust)
{
    test.permissions().accessibilityTrusted = false;
    start();
    newLog();
    service->togglePlayPause();
    EXPECT_EQ(newLog(), QStringList({"togglePlayPause: target=none active=none ax=false"}));
    EXPECT_EQ(refreshDelay(), std::nullopt); // no target: nothing sent, no refresh
    service->nextTrack();
    service->previousTrack();
    EXPECT_EQ(refreshDelay(), std::nullopt);
    EXPECT_TRUE(host.scripts.isEmpty());

    host.setRunning(App::spotify, true);
    service->togglePlayPause();
    EXPECT_EQ(newLog().first(), "togglePlayPause: target=spotify active=none ax=false");
}

struct TransportCase {
    const char* name;
    std::function<void(NowPlayingService&)> command;
    const char* carriedOut;
    double refreshAfter;
};

void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }

const TransportCase kTransport[] = {
    {"play/pause", [](NowPlayingService& s) { s.togglePlayPause(); }, "Music: playpause", 0.3},
    {"next", [](NowPlayingService& s) { s.nextTrack(); }, "Music: next track", 0.5},
    {"previous", [](NowPlayingService& s) { s.previousTrack(); }, "Music: previous track", 0.5},
    {"seek", [](NowPlayingService& s) { s.seekTo(42); }, "Music: seek 42.0", 0.3},
    {"play an Up Next track", [](NowPlayingService& s) { s.playUpNextTrack(2); }, "Music: play track 2", 0.4},
};

struct Transport : Commands, ::testing::WithParamInterface<TransportCase> {};

TEST_P(Transport, SendsTheScriptAndRefreshesAfterItsDelay)
{
    const TransportCase& c = GetParam();
    host.play(App::music, song("One"), "paused");
    host.music().playlist.append(song("Two"));
    start();
    newLog();
    c.command(*service);
    EXPECT_EQ(host.commands, QStringList({QString::fromUtf8(c.carriedOut)})) << c.name;
    EXPECT_EQ(refreshDelay(), c.refreshAfter) << c.name;
    EXPECT_TRUE(host.unknownScripts.isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, Transport, ::testing::ValuesIn(kTransport));

TEST_F(Commands, SpotifyTransportScripts)
{
    host.play(App::spotify, song("One"), "playing");
    start();
    service->togglePlayPause();
    service->nextTrack();
    service->previousTrack();
    service->seekTo(83.25);
    EXPECT_EQ(
        host.commands,
        QStringList({"Spotify: playpause", "Spotify: next track", "Spotify: previous track", "Spotify: seek 83.25"}));
    EXPECT_TRUE(host.unknownScripts.isEmpty());
}

struct SeekCase {
    double duration;
    double target;
    const char* sent; // "" when nothing is sent
    double elapsed;
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << "seek " << c.target << " in " << c.duration; }

struct Seeking : Commands, ::testing::WithParamInterface<SeekCase> {};

TEST_P(Seeking, ClampsToTheTrackAndIgnoresNonFinitePositions)
{
    const SeekCase& c = GetParam();
    host.setRunning(App::music, true);
    host.music().pollAnswer = QStringLiteral("T|||A|||L|||%1|||7|||false|||1").arg(c.duration);
    start();
    service->seekTo(c.target);
    EXPECT_EQ(host.commands.join(","), QString::fromUtf8(c.sent));
    EXPECT_DOUBLE_EQ(service->elapsed(), c.elapsed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Seeking,
                         ::testing::Values(SeekCase{200, 42, "Music: seek 42.0", 42},
                                           SeekCase{200, 250, "Music: seek 200.0", 200},
                                           SeekCase{200, -5, "Music: seek 0.0", 0},
                                           SeekCase{200, 0.1, "Music: seek 0.1", 0.1},
                                           SeekCase{0, 250, "Music: seek 250.0", 250},
                                           SeekCase{200, std::nan(""), "", 7}, SeekCase{200, INFINITY, "", 7}));

TEST_F(Commands, SeekWithoutATargetStillMovesTheBarAndRefreshes)
{
    start();
    service->seekTo(30);
    EXPECT_DOUBLE_EQ(service->elapsed(), 30);
    EXPECT_TRUE(host.commands.isEmpty());
    EXPECT_EQ(refreshDelay(), 0.3);
}

TEST_F(Commands, SystemAudioPlayPauseFlipsThePlayStateWithoutCapture)
{
    setSources(4);
    start();
    service->togglePlayPause();
    EXPECT_FALSE(service->isPlaying()); // paused by the user
    test.advance(0.3);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_TRUE(service->isPlaying()); // entering afresh shows it playing
    service->togglePlayPause();
    EXPECT_FALSE(service->isPlaying());
    service->togglePlayPause();
    EXPECT_TRUE(service->isPlaying());
    EXPECT_EQ(sentKeys().size(), 3);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(Commands, TheSilencerPausesPlayersWhileSystemAudioKeepsTheDisplay)
{
    setSources(4);
    start();
    service->nextTrack();
    test.advance(1.0);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    host.play(App::music, song("M"), "playing");
    host.play(App::spotify, song("S"), "playing");
    service->previousTrack();
    test.advance(0.39);
    EXPECT_TRUE(host.commands.isEmpty());
    test.advance(0.01);
    EXPECT_EQ(host.commands, QStringList({"Spotify: pause if playing", "Music: pause if playing"}));
    EXPECT_EQ(sentKeys(), QList<MediaKeys::Key>({MediaKeys::Key::next, MediaKeys::Key::previous}));
    EXPECT_TRUE(host.unknownScripts.isEmpty());
}

TEST_F(Commands, TheSilencerDoesNothingOnceTheDisplayMovedOn)
{
    setSources(7);
    start();
    service->nextTrack();
    host.play(App::music, song("M"), "playing");
    test.advance(1.0); // the silencer found no system audio yet at 0.4 s
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(Commands, LoveAndDislikeByTarget)
{
    host.play(App::music, song("M"), "playing");
    start();
    EXPECT_TRUE(service->supportsLoveAction());
    EXPECT_TRUE(service->supportsDislikeAction());
    service->loveCurrentTrack();
    EXPECT_TRUE(host.music().loved);
    EXPECT_EQ(service->currentTrackReaction(), (NowPlayingService::TrackReaction{true, false}));
    service->dislikeCurrentTrack();
    EXPECT_EQ(service->currentTrackReaction(), (NowPlayingService::TrackReaction{false, true}));
    service->runScriptIfMusic(NowPlayingService::MusicStatement::clearDisliked);
    service->loveCurrentTrack();
    service->runScriptIfMusic(NowPlayingService::MusicStatement::clearLoved);
    EXPECT_EQ(host.commands,
              QStringList({"Music: love", "Music: reaction", "Music: dislike", "Music: reaction",
                           "Music: set disliked of current track to false", "Music: love",
                           "Music: set loved of current track to false"}));
    EXPECT_TRUE(host.unknownScripts.isEmpty());
}

TEST_F(Commands, SpotifyLovesByKeystrokeAndHasNoDislike)
{
    host.play(App::spotify, song("S"), "playing");
    start();
    EXPECT_TRUE(service->supportsLoveAction());
    EXPECT_FALSE(service->supportsDislikeAction());
    service->loveCurrentTrack();
    service->dislikeCurrentTrack();
    service->runScriptIfMusic(NowPlayingService::MusicStatement::clearLoved);
    EXPECT_EQ(service->currentTrackReaction(), NowPlayingService::TrackReaction{});
    EXPECT_EQ(host.commands, QStringList({"Spotify: save (keystroke)"}));
    EXPECT_TRUE(host.unknownScripts.isEmpty());

    service.reset();
    setSources(4);
    start();
    EXPECT_FALSE(service->supportsLoveAction());
    EXPECT_FALSE(service->supportsDislikeAction());
}

struct ReactionCase {
    std::optional<QString> answer;
    bool loved;
    bool disliked;
};

void PrintTo(const ReactionCase& c, std::ostream* os)
{
    *os << (c.answer ? c.answer->toStdString() : std::string("no answer"));
}

struct Reaction : Commands, ::testing::WithParamInterface<ReactionCase> {};

TEST_P(Reaction, ReadsBothHalvesTrimmed)
{
    host.play(App::music, song("M"), "playing");
    host.music().reactionAnswer = GetParam().answer;
    start();
    const auto reaction = service->currentTrackReaction();
    EXPECT_EQ(reaction.loved, GetParam().loved);
    EXPECT_EQ(reaction.disliked, GetParam().disliked);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reaction,
                         ::testing::Values(ReactionCase{"true | false", true, false},
                                           ReactionCase{"false|true\n", false, true},
                                           ReactionCase{std::nullopt, false, false}, ReactionCase{"true", true, false},
                                           ReactionCase{"TRUE|yes", false, false}, ReactionCase{"", false, false}));

struct UpNextCase {
    const char* answer;
    QList<NowPlayingService::UpNextTrack> tracks;
};

void PrintTo(const UpNextCase& c, std::ostream* os) { *os << c.answer; }

struct UpNext : Commands, ::testing::WithParamInterface<UpNextCase> {};

TEST_P(UpNext, ParsesTheMusicAnswer)
{
    host.play(App::music, song("M"), "playing");
    host.music().upNextAnswer = QString::fromUtf8(GetParam().answer);
    start();
    EXPECT_EQ(service->upNextTracks(), GetParam().tracks);
    EXPECT_EQ(host.commands, QStringList({"Music: up next 8"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpNext,
    ::testing::Values(
        UpNextCase{"5|||First|||Band###6|||Second|||Band###", {{"First", "Band", 5}, {"Second", "Band", 6}}},
        UpNextCase{"x|||Bad|||Band###7|||Two fields###8||| Spaced |||Band|||extra###", {{" Spaced ", "Band", 8}}},
        UpNextCase{" +9 |||A|||B######-3|||C|||D", {{"A", "B", 9}, {"C", "D", -3}}},
        UpNextCase{"99999999999999999999|||Huge|||B###1.5|||Real|||B###", {}}, UpNextCase{"", {}}));

TEST_F(Commands, UpNextFromTheMusicPlaylistAndNoneElsewhere)
{
    host.play(App::music, song("One"), "playing");
    for (const char* title : {"Two", "Three", "Four"})
        host.music().playlist.append(song(title));
    start();
    EXPECT_EQ(service->upNextTracks(2),
              (QList<NowPlayingService::UpNextTrack>{{"Two", "Band", 2}, {"Three", "Band", 3}}));
    EXPECT_TRUE(host.unknownScripts.isEmpty());

    service.reset();
    setSources(4);
    start();
    EXPECT_TRUE(service->upNextTracks().isEmpty());
    service->playUpNextTrack(3);
    EXPECT_EQ(host.commands, QStringList({"Music: up next 2"}));
}

struct LinkCase {
    const char* name;
    std::int64_t sources;
    std::optional<App> player;
    const char* title;
    const char* artist;
    const char* link;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

struct SongLink : Commands, ::testing::WithParamInterface<LinkCase> {};

TEST_P(SongLink, EncodesEverythingButUnreservedCharacters)
{
    const LinkCase& c = GetParam();
    setSources(c.sources);
    if (c.player)
        host.play(*c.player, {c.title, c.artist, "Album", 100, {}}, "playing");
    else
        host.music().pollAnswer.reset();
    start();
    if (!c.player) {
        service->togglePlayPause(); // system audio: the display shows "System Audio"
        test.advance(0.3);
    }
    service->copySongLink();
    EXPECT_EQ(test.context().platform().clipboard->text(), QString::fromUtf8(c.link)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongLink,
    ::testing::Values(LinkCase{"Spotify", 3, App::spotify, "Blue Hour", "Lake",
                               "https://open.spotify.com/search/Blue%20Hour%20Lake"},
                      LinkCase{"Spotify ampersand", 3, App::spotify, "Rock & Roll", "C++",
                               "https://open.spotify.com/search/Rock%20%26%20Roll%20C%2B%2B"},
                      LinkCase{"Music", 3, App::music, "Rock & Roll", "C++",
                               "https://music.apple.com/search?term=Rock%20%26%20Roll%20C%2B%2B"},
                      LinkCase{"Music unicode and reserved", 3, App::music, "Café/?#=", "a_b-c.d~",
                               "https://music.apple.com/search?term=Caf%C3%A9%2F%3F%23%3D%20a_b-c.d~"},
                      LinkCase{"system audio: plain text", 4, std::nullopt, "", "", "System Audio - "}));

TEST_F(Commands, OpenInAppByTarget)
{
    host.play(App::spotify, song("S"), "playing");
    start();
    service->openInApp();
    service.reset();
    host.setRunning(App::spotify, false);
    host.play(App::music, song("M"), "playing");
    start();
    service->openInApp();
    service.reset();
    host.setRunning(App::music, false);
    setSources(4);
    start();
    service->openInApp();
    EXPECT_EQ(test.workspace().opened, QList<QUrl>({QUrl("spotify://"), QUrl("music://")}));
}

} // namespace
