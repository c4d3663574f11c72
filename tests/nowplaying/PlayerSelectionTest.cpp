#include "ServiceFixture.h"

#include "audio/AudioBridge.h"
#include "audio/AudioCaptureService.h"
#include "audio/PowerModeManager.h"
#include "nowplaying/MediaKeys.h"

#include <QSignalSpy>

#include <functional>

#include <ostream>

namespace {

struct Selection : ServiceFixture {
    void SetUp() override
    {
        PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                  [](PowerModeSettings& s) { s.driftRefreshSeconds = 1000; });
    }
};

// One situation: the players before start-up, a change, then one pass.
struct SelectionCase {
    const char* name;
    std::int64_t sources;
    std::function<void(FakePlayerHost&)> before;
    std::function<void(FakePlayerHost&)> change;
    Player active;
    const char* title;
    bool playing;
    QStringList log;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

FakePlayerHost::Track song(const char* title) { return {title, "Band", "Album", 300, {}}; }

const SelectionCase kCases[] = {
    {"both playing, none active: Music",
     3,
     [](FakePlayerHost&) {},
     [](FakePlayerHost& h) {
         h.play(App::music, song("M"), "playing");
         h.play(App::spotify, song("S"), "playing");
     },
     Player::appleMusic,
     "M",
     true,
     {"refresh: srcs=3 am=true sp=true active=none stuck=false", "refresh: -> appleMusic (playing)"}},
    {"both playing, Spotify active stays",
     3,
     [](FakePlayerHost& h) { h.play(App::spotify, song("S"), "playing"); },
     [](FakePlayerHost& h) { h.play(App::music, song("M"), "playing"); },
     Player::spotify,
     "S",
     true,
     {"refresh: srcs=3 am=true sp=true active=spotify stuck=false", "refresh: stuck on spotify (playing)"}},
    {"Music active and playing stays",
     3,
     [](FakePlayerHost& h) { h.play(App::music, song("M"), "playing"); },
     [](FakePlayerHost& h) { h.play(App::spotify, song("S"), "playing"); },
     Player::appleMusic,
     "M",
     true,
     {"refresh: srcs=3 am=true sp=true active=appleMusic stuck=false", "refresh: stuck on appleMusic (playing)"}},
    {"active Spotify paused while Music plays",
     3,
     [](FakePlayerHost& h) { h.play(App::spotify, song("S"), "playing"); },
     [](FakePlayerHost& h) {
         h.spotify().state = "paused";
         h.play(App::music, song("M"), "playing");
     },
     Player::appleMusic,
     "M",
     true,
     {"refresh: srcs=3 am=true sp=true active=spotify stuck=false", "refresh: -> appleMusic (playing)"}},
    {"only a paused Spotify",
     3,
     [](FakePlayerHost&) {},
     [](FakePlayerHost& h) {
         h.setRunning(App::music, true);
         h.play(App::spotify, song("S"), "paused");
     },
     Player::spotify,
     "S",
     false,
     {"refresh: srcs=3 am=true sp=true active=none stuck=false", "refresh: -> spotify (paused)"}},
    {"paused Music before a paused Spotify",
     3,
     [](FakePlayerHost&) {},
     [](FakePlayerHost& h) {
         h.play(App::spotify, song("S"), "paused");
         h.play(App::music, song("M"), "paused");
     },
     Player::appleMusic,
     "M",
     false,
     {"refresh: srcs=3 am=true sp=true active=none stuck=false", "refresh: -> appleMusic (paused)"}},
    {"a switched-off player is not even looked at",
     2,
     [](FakePlayerHost&) {},
     [](FakePlayerHost& h) { h.play(App::music, song("M"), "playing"); },
     Player::none,
     "Not Playing",
     false,
     {"refresh: srcs=2 am=false sp=false active=none stuck=false", "refresh: clearing state"}},
    {"the player quits: back to idle",
     3,
     [](FakePlayerHost& h) { h.play(App::music, song("M"), "playing"); },
     [](FakePlayerHost& h) { h.setRunning(App::music, false); },
     Player::none,
     "Not Playing",
     false,
     {"refresh: srcs=3 am=false sp=false active=appleMusic stuck=false", "refresh: clearing state"}},
    {"no sources at all",
     0,
     [](FakePlayerHost& h) { h.play(App::music, song("M"), "playing"); },
     [](FakePlayerHost&) {},
     Player::none,
     "Not Playing",
     false,
     {"refresh: srcs=0 am=false sp=false active=none stuck=false", "refresh: clearing state"}},
};

struct SelectionTable : Selection, ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTable, PicksTheSourceAndLogsThePass)
{
    const SelectionCase& c = GetParam();
    setSources(c.sources);
    c.before(host);
    start();
    c.change(host);
    newLog();
    service->refresh();
    EXPECT_EQ(service->activePlayer(), c.active) << c.name;
    EXPECT_EQ(service->title(), QString::fromUtf8(c.title)) << c.name;
    EXPECT_EQ(service->isPlaying(), c.playing) << c.name;
    EXPECT_EQ(newLog(), c.log) << c.name;
    EXPECT_TRUE(host.unknownScripts.isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Situations, SelectionTable, ::testing::ValuesIn(kCases));

TEST_F(Selection, TheIdleDisplayIsWrittenOnce)
{
    host.play(App::music, song("M"), "playing");
    start();
    host.setRunning(App::music, false);
    service->refresh();
    ASSERT_EQ(service->activePlayer(), Player::none);
    QSignalSpy titles(service.get(), &NowPlayingService::titleChanged);
    QSignalSpy players(service.get(), &NowPlayingService::activePlayerChanged);
    QSignalSpy artwork(service.get(), &NowPlayingService::artworkChanged);
    QSignalSpy playing(service.get(), &NowPlayingService::isPlayingChanged);
    service->refresh();
    EXPECT_EQ(titles.count() + players.count() + artwork.count() + playing.count(), 0);
    EXPECT_EQ(newLog().last(), "refresh: clearing state");
}

TEST_F(Selection, ASystemAudioCommandHoldsTheDisplayForFiveSeconds)
{
    setSources(7);
    start();
    service->nextTrack(); // no player runs: system audio is the target
    EXPECT_EQ(sentKeys(), QList<MediaKeys::Key>({MediaKeys::Key::next}));
    newLog();
    test.advance(0.5); // the refresh after a skip
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(service->title(), "System Audio");
    EXPECT_TRUE(service->isPlaying()); // capture not live: shown as playing at once
    EXPECT_TRUE(AudioBridge::shared().isEnabled()); // the live-capture switch is turned on
    EXPECT_EQ(
        newLog(),
        QStringList({"refresh: srcs=7 am=false sp=false active=none stuck=true", "refresh: -> systemAudio (stuck)",
                     "enterSysAudio: prevActive=none fresh=true bridgeEnabled=true bridgeLive=false"}));

    host.play(App::spotify, song("S"), "playing");
    test.advance(4.0); // 4.5 s after the key
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(newLog(),
              QStringList({"refresh: srcs=7 am=false sp=true active=systemAudio stuck=true",
                           "refresh: -> systemAudio (stuck)",
                           "enterSysAudio: prevActive=systemAudio fresh=false bridgeEnabled=true bridgeLive=false"}));

    test.advance(0.6);
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    EXPECT_EQ(newLog(),
              QStringList({"refresh: srcs=7 am=false sp=true active=systemAudio stuck=false",
                           "refresh: -> spotify (playing)"}));
}

TEST_F(Selection, ACommandEngagementKeepsSystemAudioForThirtySeconds)
{
    setSources(7);
    start();
    service->togglePlayPause();
    test.advance(6.0);
    newLog();
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(newLog(),
              QStringList({"refresh: srcs=7 am=false sp=false active=systemAudio stuck=false",
                           "refresh: -> systemAudio (live=false engaged=true)",
                           "enterSysAudio: prevActive=systemAudio fresh=false bridgeEnabled=true bridgeLive=false"}));
    test.advance(24.0); // 30 s after the command
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::none);
    EXPECT_EQ(newLog().last(), "refresh: clearing state");
}

TEST_F(Selection, SwitchedOffSystemAudioIsNeverSelected)
{
    setSources(7);
    start();
    service->nextTrack();
    test.advance(0.5);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    newLog();
    setSources(3); // the change itself runs a pass on the main queue
    TestContext::flushMainQueue();
    EXPECT_EQ(service->activePlayer(), Player::none);
    EXPECT_EQ(
        newLog(),
        QStringList({"refresh: srcs=3 am=false sp=false active=systemAudio stuck=true", "refresh: clearing state"}));
}

TEST_F(Selection, PlayerLaunchAndQuitRunAPass)
{
    start();
    host.music().playlist = {song("M")};
    host.music().state = "playing";
    host.launch(App::music);
    EXPECT_EQ(service->activePlayer(), Player::none); // handed to the main queue
    TestContext::flushMainQueue();
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
    host.quit(App::music);
    TestContext::flushMainQueue();
    EXPECT_EQ(service->activePlayer(), Player::none);

    newLog();
    test.workspace().launch("org.mozilla.firefox");
    TestContext::flushMainQueue();
    EXPECT_TRUE(newLog().isEmpty());
}

// Live sound as the capture reports it, one band update at a time.
struct LiveSound : Selection {
    // The capture starts on the fake mix but never takes a step, since these
    // tests move only the clock; the test speaks for the capture service.
    void update(bool captureLive, float level)
    {
        AudioCaptureService& capture = AudioBridge::shared().captureService();
        Q_EMIT capture.isLiveChanged(captureLive);
        Q_EMIT capture.bandsChanged({level / 2, level, 0, 0});
        TestContext::flushMainQueue();
    }
};

TEST_F(LiveSound, BrowserSoundEngagesSystemAudioAndDrivesThePlayState)
{
    setSources(7);
    start();
    newLog();
    update(true, 0.5);
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(service->title(), "System Audio");
    EXPECT_EQ(newLog(),
              QStringList({"refresh: srcs=7 am=false sp=false active=none stuck=false",
                           "refresh: -> systemAudio (live=true engaged=true)",
                           "enterSysAudio: prevActive=none fresh=true bridgeEnabled=true bridgeLive=true"}));
    EXPECT_FALSE(service->isPlaying()); // that update was the first of six
    for (int i = 2; i <= 5; ++i)
        update(true, 0.5);
    EXPECT_FALSE(service->isPlaying());
    update(true, 0.5);
    EXPECT_TRUE(service->isPlaying());

    QSignalSpy playing(service.get(), &NowPlayingService::isPlayingChanged);
    for (int i = 1; i <= 14; ++i)
        update(true, 0.01);
    EXPECT_TRUE(service->isPlaying());
    update(true, 0.01);
    EXPECT_FALSE(service->isPlaying());
    update(true, 0.01);
    EXPECT_EQ(playing.count(), 1); // written only when it changes
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_TRUE(newLog().isEmpty()); // no further passes while already on system audio
}

TEST_F(LiveSound, ALevelOfExactlyTheThresholdIsNotLive)
{
    setSources(7);
    start();
    update(true, 0.02f);
    EXPECT_EQ(service->activePlayer(), Player::none);
    update(false, 0.9f); // loud bands without live capture
    EXPECT_EQ(service->activePlayer(), Player::none);
    update(true, 0.0201f);
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
}

TEST_F(LiveSound, FadingSoundAfterANativePauseDoesNotTakeOverForOneAndAHalfSeconds)
{
    setSources(7);
    host.play(App::spotify, song("S"), "playing");
    start();
    update(true, 0.5); // Spotify plays: its own sound engages nothing
    ASSERT_EQ(service->activePlayer(), Player::spotify);

    host.spotify().state = "paused";
    host.postState(App::spotify);
    TestContext::flushMainQueue();
    ASSERT_FALSE(service->isPlaying());
    test.clock().advance(1.4);
    update(true, 0.5);
    EXPECT_EQ(service->activePlayer(), Player::spotify);
    newLog();
    service->refresh();
    EXPECT_EQ(
        newLog(),
        QStringList({"refresh: srcs=7 am=false sp=true active=spotify stuck=false", "refresh: -> spotify (paused)"}));

    test.clock().advance(0.1);
    update(true, 0.5);
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(newLog().mid(0, 2),
              QStringList({"refresh: srcs=7 am=false sp=true active=spotify stuck=false",
                           "refresh: -> systemAudio (live=true engaged=true)"}));
}

TEST_F(LiveSound, LiveEngagementLastsEightSecondsAfterTheLastSound)
{
    setSources(7);
    start();
    update(true, 0.5);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    update(false, 0); // capture went quiet for good
    test.clock().advance(7.9);
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::systemAudio);
    EXPECT_EQ(newLog().filter("-> systemAudio").last(), "refresh: -> systemAudio (live=false engaged=true)");
    test.clock().advance(0.1);
    service->refresh();
    EXPECT_EQ(service->activePlayer(), Player::none);
}

TEST_F(LiveSound, SilenceWhileCaptureRunsPausesAndWithoutCaptureThePlayStateFollowsTheUser)
{
    setSources(7);
    start();
    for (int i = 0; i < 6; ++i)
        update(true, 0.5);
    ASSERT_EQ(service->activePlayer(), Player::systemAudio);
    ASSERT_TRUE(service->isPlaying());
    ASSERT_TRUE(AudioBridge::shared().isCapturing());

    // Capture runs and hears nothing, also once it no longer counts as live.
    QSignalSpy playing(service.get(), &NowPlayingService::isPlayingChanged);
    for (int i = 1; i <= 14; ++i)
        update(i < 8, 0);
    EXPECT_TRUE(service->isPlaying());
    update(false, 0);
    EXPECT_FALSE(service->isPlaying());
    for (int i = 0; i < 30; ++i)
        update(false, 0);
    EXPECT_EQ(playing.count(), 1);

    // Without capture the play state follows the user's commands alone.
    AudioBridge::shared().stop();
    TestContext::flushMainQueue();
    ASSERT_FALSE(AudioBridge::shared().isCapturing());
    EXPECT_TRUE(service->isPlaying()); // not paused by the user
    service->togglePlayPause();
    EXPECT_FALSE(service->isPlaying());
    update(false, 0);
    EXPECT_FALSE(service->isPlaying());
    service->togglePlayPause();
    EXPECT_TRUE(service->isPlaying());
}

TEST_F(LiveSound, SwitchedOffSystemAudioIgnoresLiveSound)
{
    AudioBridge::shared().setEnabled(true);
    start();
    for (int i = 0; i < 10; ++i)
        update(true, 0.8);
    EXPECT_EQ(service->activePlayer(), Player::none);
    EXPECT_FALSE(service->isPlaying());
}

TEST_F(LiveSound, APlayingPlayerKeepsItsSoundToItself)
{
    setSources(7);
    host.play(App::music, song("M"), "playing");
    start();
    for (int i = 0; i < 10; ++i)
        update(true, 0.8);
    EXPECT_EQ(service->activePlayer(), Player::appleMusic);
    EXPECT_EQ(newLog().filter("systemAudio").size(), 0);
}

} // namespace
