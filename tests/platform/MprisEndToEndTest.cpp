#include "nowplaying/NowPlayingService.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/Workspace.h"
#include "platform/mpris/MprisBridge.h"
#include "support/FakeMprisPlayer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Track = FakeMprisPlayer::Track;
using Player = NowPlayingService::Player;

const Track kBlueHour{QStringLiteral("/t/1"),
                      QStringLiteral("Blue Hour"),
                      {QStringLiteral("Lake")},
                      QStringLiteral("Shore"),
                      215'000'000,
                      QString()};
const Track kNextSong{QStringLiteral("/t/2"),
                      QStringLiteral("Next Song"),
                      {QStringLiteral("River")},
                      QStringLiteral("Delta"),
                      180'000'000,
                      QString()};

// The now-playing service on the real MPRIS script runner, notifications and
// workspace, following fake players on a private bus.
class MprisEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(bus_.isRunning(), bus_.failure());
        MprisBridge::install(test_.context().platform(), bus_.connection(), test_.context().clockHandle());
    }
    void TearDown() override { service_.reset(); }

    std::unique_ptr<FakeMprisPlayer> startPlayer(const QString& name, const QString& identity, const Track& track,
                                                 const QString& bundleId)
    {
        auto player = std::make_unique<FakeMprisPlayer>(bus_.address(),
                                                        QStringLiteral("org.mpris.MediaPlayer2.") + name, identity);
        player->setTrack(track);
        player->setPositionUs(12'000'000);
        player->setStatus(QStringLiteral("Playing"));
        EXPECT_TRUE(waitFor([&] { return workspace().isRunning(bundleId); }));
        return player;
    }

    void startService()
    {
        service_ = std::make_unique<NowPlayingService>();
        TestContext::flushMainQueue();
    }

    Workspace& workspace() { return *test_.context().platform().workspace; }

    QString log()
    {
        test_.context().log().drain();
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TestContext test_;
    MprisTestBus bus_;
    std::unique_ptr<NowPlayingService> service_;
};

TEST_F(MprisEndToEndTest, FollowsAndDrivesSpotify)
{
    auto spotify = startPlayer(QStringLiteral("spotify"), QStringLiteral("Spotify"), kBlueHour,
                               QStringLiteral("com.spotify.client"));
    startService();
    EXPECT_EQ(service_->activePlayer(), Player::spotify);
    EXPECT_EQ(service_->title(), QStringLiteral("Blue Hour"));
    EXPECT_EQ(service_->artist(), QStringLiteral("Lake"));
    EXPECT_EQ(service_->album(), QStringLiteral("Shore"));
    EXPECT_DOUBLE_EQ(service_->duration(), 215.0);
    EXPECT_DOUBLE_EQ(service_->elapsed(), 12.0);
    EXPECT_TRUE(service_->isPlaying());
    EXPECT_TRUE(log().contains(QStringLiteral("refresh: -> spotify (playing)")));

    // A track change arrives by notification, without a refresh.
    spotify->setTrack(kNextSong);
    ASSERT_TRUE(waitFor([&] { return service_->title() == QStringLiteral("Next Song"); }));
    EXPECT_EQ(service_->artist(), QStringLiteral("River"));
    EXPECT_DOUBLE_EQ(service_->duration(), 180.0);

    spotify->setStatus(QStringLiteral("Paused"));
    ASSERT_TRUE(waitFor([&] { return !service_->isPlaying(); }));
    EXPECT_EQ(service_->title(), QStringLiteral("Next Song"));

    service_->togglePlayPause();
    service_->nextTrack();
    service_->previousTrack();
    service_->seekTo(42.0);
    EXPECT_EQ(spotify->calls(),
              (QStringList{QStringLiteral("PlayPause"), QStringLiteral("Next"), QStringLiteral("Previous"),
                           QStringLiteral("SetPosition /t/2 42000000")}));
    ASSERT_TRUE(waitFor([&] { return service_->isPlaying(); }));

    spotify->quit();
    ASSERT_TRUE(waitFor([&] {
        test_.advance(0); // the queued refresh runs
        return service_->activePlayer() == Player::none;
    }));
    EXPECT_EQ(service_->title(), QStringLiteral("Not Playing"));
    EXPECT_FALSE(service_->isPlaying());
}

TEST_F(MprisEndToEndTest, TheOtherPlayerIsFollowedAsMusic)
{
    auto music = startPlayer(QStringLiteral("rhythmbox"), QStringLiteral("Rhythmbox"), kBlueHour,
                             QStringLiteral("com.apple.Music"));
    startService();
    EXPECT_EQ(service_->activePlayer(), Player::appleMusic);
    EXPECT_EQ(service_->title(), QStringLiteral("Blue Hour"));
    EXPECT_DOUBLE_EQ(service_->duration(), 215.0);
    EXPECT_TRUE(log().contains(QStringLiteral("refresh: -> appleMusic (playing)")));

    music->setTrack(kNextSong);
    ASSERT_TRUE(waitFor([&] { return service_->title() == QStringLiteral("Next Song"); }));
    service_->togglePlayPause();
    EXPECT_EQ(music->calls(), QStringList{QStringLiteral("PlayPause")});
    ASSERT_TRUE(waitFor([&] { return !service_->isPlaying(); }));
}

TEST_F(MprisEndToEndTest, AnImpersonatedTrackChangeIsNotShown)
{
    auto spotify = startPlayer(QStringLiteral("spotify"), QStringLiteral("Spotify"), kBlueHour,
                               QStringLiteral("com.spotify.client"));
    startService();
    ASSERT_EQ(service_->title(), QStringLiteral("Blue Hour"));
    Track injected = kNextSong;
    injected.title = QStringLiteral("Injected");
    spotify->sendImpersonatedChange({{QStringLiteral("Metadata"), FakeMprisPlayer::metadataOf(injected)},
                                     {QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}});
    // The real player's next change arrives after it, and only that one is shown.
    spotify->setTrack(kNextSong);
    ASSERT_TRUE(waitFor([&] { return service_->title() == QStringLiteral("Next Song"); }));
    EXPECT_NE(service_->title(), QStringLiteral("Injected"));
}

TEST_F(MprisEndToEndTest, UpNextAndPlayTrackReachAPlayerWithATrackList)
{
    auto music = startPlayer(QStringLiteral("rhythmbox"), QStringLiteral("Rhythmbox"), kBlueHour,
                             QStringLiteral("com.apple.Music"));
    music->setTrackList({kBlueHour, kNextSong});
    startService();
    ASSERT_EQ(service_->activePlayer(), Player::appleMusic);
    const auto upNext = service_->upNextTracks();
    ASSERT_EQ(upNext.size(), 1);
    EXPECT_EQ(upNext[0], (NowPlayingService::UpNextTrack{QStringLiteral("Next Song"), QStringLiteral("River"), 2}));
    service_->playUpNextTrack(2);
    EXPECT_EQ(music->calls(), QStringList{QStringLiteral("GoTo /t/2")});
}

} // namespace
