#include "platform/mpris/MprisNotificationCenter.h"
#include "platform/mpris/MprisPlayerDirectory.h"
#include "support/FakeMprisPlayer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Track = FakeMprisPlayer::Track;

const Track kBlueHour{QStringLiteral("/t/1"),
                      QStringLiteral("Blue Hour"),
                      {QStringLiteral("Lake")},
                      QStringLiteral("Shore"),
                      215'000'000,
                      QStringLiteral("https://i.example/blue.jpg")};

class MprisNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(bus_.isRunning(), bus_.failure());
        spotify_ = add(QStringLiteral("spotify"), QStringLiteral("Spotify"));
        music_ = add(QStringLiteral("vlc"), QStringLiteral("VLC media player"));
        browser_ = add(QStringLiteral("firefox.instance_1_7"), QStringLiteral("Mozilla Firefox"));
        auto players = std::make_shared<MprisPlayerDirectory>(bus_.connection());
        ASSERT_TRUE(waitFor([&] { return players->isSettled() && players->player(MprisRole::music); }));
        center_ = std::make_unique<MprisNotificationCenter>(players);
        spy_ = std::make_unique<QSignalSpy>(center_.get(), &DistributedNotificationCenter::notificationPosted);
    }

    std::unique_ptr<FakeMprisPlayer> add(const QString& name, const QString& identity)
    {
        auto player = std::make_unique<FakeMprisPlayer>(bus_.address(),
                                                        QStringLiteral("org.mpris.MediaPlayer2.") + name, identity);
        EXPECT_TRUE(player->isRegistered());
        return player;
    }

    bool posted(qsizetype count)
    {
        return waitFor([&] { return spy_->size() >= count; });
    }
    QString name(qsizetype at) const { return spy_->at(at).at(0).toString(); }
    QVariantMap info(qsizetype at) const { return spy_->at(at).at(1).toMap(); }

    // Everything sent before this has been delivered: the marker arrives last.
    void settle(FakeMprisPlayer& marker)
    {
        const qsizetype before = spy_->size();
        marker.setStatus(QStringLiteral("Paused"));
        ASSERT_TRUE(posted(before + 1));
        spy_->removeLast();
    }

    TestContext context_;
    MprisTestBus bus_;
    std::unique_ptr<FakeMprisPlayer> spotify_;
    std::unique_ptr<FakeMprisPlayer> music_;
    std::unique_ptr<FakeMprisPlayer> browser_;
    std::unique_ptr<MprisNotificationCenter> center_;
    std::unique_ptr<QSignalSpy> spy_;
};

TEST_F(MprisNotificationCenterTest, SpotifyChangesCarryItsKeys)
{
    spotify_->setPositionUs(1'500'000);
    spotify_->setStatus(QStringLiteral("Playing"));
    spotify_->setTrack(kBlueHour);
    ASSERT_TRUE(posted(2));
    EXPECT_EQ(name(1), QStringLiteral("com.spotify.client.PlaybackStateChanged"));
    const QVariantMap expected{
        {QStringLiteral("Player State"), QStringLiteral("Playing")},
        {QStringLiteral("Name"), QStringLiteral("Blue Hour")},
        {QStringLiteral("Artist"), QStringLiteral("Lake")},
        {QStringLiteral("Album"), QStringLiteral("Shore")},
        {QStringLiteral("Duration"), 215000.0},
        {QStringLiteral("Playback Position"), 1.5},
        {QStringLiteral("Artwork URL"), QStringLiteral("https://i.example/blue.jpg")},
    };
    EXPECT_EQ(info(1), expected);
}

TEST_F(MprisNotificationCenterTest, MusicChangesCarryItsKeys)
{
    Track duet = kBlueHour;
    duet.artists.append(QStringLiteral("River"));
    music_->setTrack(duet);
    music_->setStatus(QStringLiteral("Paused"));
    ASSERT_TRUE(posted(2));
    EXPECT_EQ(name(1), QStringLiteral("com.apple.Music.playerInfo"));
    const QVariantMap expected{
        {QStringLiteral("Player State"), QStringLiteral("Paused")},
        {QStringLiteral("Name"), QStringLiteral("Blue Hour")},
        {QStringLiteral("Artist"), QStringLiteral("Lake, River")},
        {QStringLiteral("Album"), QStringLiteral("Shore")},
        {QStringLiteral("Total Time"), 215000.0},
        {QStringLiteral("Artwork URL"), QStringLiteral("https://i.example/blue.jpg")},
    };
    EXPECT_EQ(info(1), expected);

    // No track: only the state, so the shown track stays as it is.
    music_->setRawMetadata({});
    music_->setStatus(QStringLiteral("Stopped"));
    ASSERT_TRUE(posted(4));
    EXPECT_EQ(info(3), (QVariantMap{{QStringLiteral("Player State"), QStringLiteral("Stopped")}}));
}

TEST_F(MprisNotificationCenterTest, AnImpersonatingSenderIsDropped)
{
    spotify_->setTrack(kBlueHour);
    spotify_->setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(posted(2));
    spy_->clear();

    Track fake = kBlueHour;
    fake.title = QStringLiteral("Injected");
    spotify_->sendImpersonatedChange({{QStringLiteral("Metadata"), FakeMprisPlayer::metadataOf(fake)},
                                      {QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}});
    settle(*spotify_);
    EXPECT_EQ(spy_->size(), 0);
}

TEST_F(MprisNotificationCenterTest, OtherPlayersAndOtherPropertiesPostNothing)
{
    browser_->setTrack(kBlueHour);
    browser_->setStatus(QStringLiteral("Playing"));
    spotify_->sendChange({{QStringLiteral("Volume"), 0.5}});
    settle(*spotify_);
    EXPECT_EQ(spy_->size(), 0);
}

TEST_F(MprisNotificationCenterTest, APlayerThatIsNotFollowedIsNotReadUntilItIsFollowed)
{
    auto other = add(QStringLiteral("mpv"), QStringLiteral("mpv"));
    settle(*music_);
    const int before = center_->signalsRead();
    // Metadata of a paused player nobody follows: it never reaches the center.
    other->setTrack(kBlueHour);
    other->setTrack(kBlueHour);
    settle(*music_);
    EXPECT_EQ(center_->signalsRead(), before + 1); // the marker alone
    EXPECT_EQ(spy_->size(), 0);

    // Started, it becomes Music, and from then on its changes are read.
    other->setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(posted(1));
    EXPECT_EQ(name(spy_->size() - 1), MprisNotificationCenter::kMusicNotification);
    EXPECT_EQ(info(spy_->size() - 1).value(QStringLiteral("Name")), QStringLiteral("Blue Hour"));
    // And the one it replaced is no longer read.
    const int followed = center_->signalsRead();
    music_->setTrack(kBlueHour);
    settle(*other);
    EXPECT_EQ(center_->signalsRead(), followed + 1);
}

TEST_F(MprisNotificationCenterTest, APlayerThatQuitsPostsNoMore)
{
    spotify_->quit();
    FakeMprisPlayer& stale = *spotify_;
    // Its connection is still there, but it owns the name no more.
    stale.setStatus(QStringLiteral("Playing"));
    settle(*music_);
    EXPECT_EQ(spy_->size(), 0);
}

} // namespace
