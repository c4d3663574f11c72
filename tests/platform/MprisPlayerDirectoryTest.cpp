#include "platform/MprisPlayerDirectory.h"
#include "platform/MprisWorkspace.h"
#include "support/FakeMprisPlayer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");

class MprisDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { ORVELLA_REQUIRE_SERVER(bus_.isRunning(), bus_.failure()); }

    FakeMprisPlayer& add(const QString& name, const QString& identity)
    {
        players_.push_back(std::make_unique<FakeMprisPlayer>(bus_.address(), kPrefix + name, identity));
        EXPECT_TRUE(players_.back()->isRegistered()) << name.toStdString();
        return *players_.back();
    }

    QString mapped(const MprisPlayerDirectory& directory, MprisRole role)
    {
        const auto player = directory.player(role);
        return player ? player->busName.mid(kPrefix.size()) : QString();
    }

    TestContext context_;
    MprisTestBus bus_;
    std::vector<std::unique_ptr<FakeMprisPlayer>> players_;
};

struct MappingCase {
    const char* label;
    std::vector<std::pair<const char*, const char*>> players; // name, identity
    const char* spotify;
    const char* music;
};
void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.label; }

class MprisMappingTest : public MprisDirectoryTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(MprisMappingTest, PicksSpotifyAndTheFirstOtherRealPlayer)
{
    for (const auto& [name, identity] : GetParam().players)
        add(QString::fromLatin1(name), QString::fromLatin1(identity));
    MprisPlayerDirectory directory(bus_.connection());
    ASSERT_TRUE(waitFor([&] { return directory.isSettled(); }));
    EXPECT_EQ(mapped(directory, MprisRole::music), QString::fromLatin1(GetParam().music));
    EXPECT_EQ(mapped(directory, MprisRole::spotify), QString::fromLatin1(GetParam().spotify));
}

INSTANTIATE_TEST_SUITE_P(
    Players, MprisMappingTest,
    ::testing::Values(
        MappingCase{"nothing", {}, "", ""},
        MappingCase{"spotifyAlone", {{"spotify", "Spotify"}}, "spotify", ""},
        MappingCase{"browsersAndProxiesAreNotMusic",
                    {{"firefox.instance_1_42", "Mozilla Firefox"},
                     {"chromium.instance77", "Chromium"},
                     {"playerctld", "playerctld"},
                     {"vlc", "VLC media player"}},
                    "",
                    "vlc"},
        MappingCase{"anotherSpotifyIdentityIsNotMusic",
                    {{"spotify", "Spotify"}, {"amarok", "Spotify"}, {"rhythmbox", "Rhythmbox"}},
                    "spotify",
                    "rhythmbox"},
        MappingCase{"firstInstanceInNameOrder",
                    {{"vlc.instance300", "VLC media player"}, {"vlc.instance200", "VLC media player"}},
                    "",
                    "vlc.instance200"},
        MappingCase{"spotifyInstances", {{"spotify.instance9", "Spotify"}, {"spotify.instance10", "Spotify"}},
                    "spotify.instance10", ""}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(MprisDirectoryTest, OwnerChangesAreLaunchAndQuitOfTheTwoPlayers)
{
    MprisWorkspace workspace(std::make_shared<MprisPlayerDirectory>(bus_.connection()));
    QSignalSpy launched(&workspace, &Workspace::applicationLaunched);
    QSignalSpy terminated(&workspace, &Workspace::applicationTerminated);
    EXPECT_FALSE(workspace.isRunning(QStringLiteral("com.spotify.client")));
    EXPECT_FALSE(workspace.isRunning(QStringLiteral("com.apple.Music")));

    FakeMprisPlayer& spotify = add(QStringLiteral("spotify"), QStringLiteral("Spotify"));
    FakeMprisPlayer& first = add(QStringLiteral("audacious"), QStringLiteral("Audacious"));
    add(QStringLiteral("rhythmbox"), QStringLiteral("Rhythmbox"));
    ASSERT_TRUE(waitFor([&] {
        return workspace.isRunning(QStringLiteral("com.spotify.client")) && workspace.isRunning(QStringLiteral("com.apple.Music"));
    }));
    ASSERT_TRUE(waitFor([&] { return launched.size() == 2; }));
    EXPECT_TRUE(launched.contains(QVariantList{QStringLiteral("com.spotify.client")}));
    EXPECT_TRUE(launched.contains(QVariantList{QStringLiteral("com.apple.Music")}));
    EXPECT_FALSE(workspace.isRunning(QStringLiteral("org.mpris.MediaPlayer2.rhythmbox")));

    spotify.quit();
    ASSERT_TRUE(waitFor([&] { return !workspace.isRunning(QStringLiteral("com.spotify.client")); }));
    ASSERT_EQ(terminated.size(), 1);
    EXPECT_EQ(terminated.at(0).at(0).toString(), QStringLiteral("com.spotify.client"));

    // Music passes to the next player: a quit and a launch.
    first.quit();
    ASSERT_TRUE(waitFor([&] { return terminated.size() == 2 && launched.size() == 3; }));
    EXPECT_TRUE(workspace.isRunning(QStringLiteral("com.apple.Music")));
}

TEST_F(MprisDirectoryTest, OpeningThePlayerAddressRaisesItWhenItCan)
{
    FakeMprisPlayer& spotify = add(QStringLiteral("spotify"), QStringLiteral("Spotify"));
    FakeMprisPlayer& music = add(QStringLiteral("vlc"), QStringLiteral("VLC media player"));
    music.setCapability(QStringLiteral("CanRaise"), false);
    MprisWorkspace workspace(std::make_shared<MprisPlayerDirectory>(bus_.connection()));
    ASSERT_TRUE(waitFor([&] { return workspace.isRunning(QStringLiteral("com.apple.Music")); }));

    EXPECT_TRUE(workspace.open(QUrl(QStringLiteral("spotify://"))));
    EXPECT_EQ(spotify.calls(), QStringList{QStringLiteral("Raise")});
    EXPECT_FALSE(workspace.open(QUrl(QStringLiteral("music://"))));
    EXPECT_TRUE(music.calls().isEmpty());
    // Addresses the stand-in refuses stay refused.
    EXPECT_FALSE(workspace.open(QUrl(QStringLiteral("file:///etc/passwd"))));
    spotify.quit();
    ASSERT_TRUE(waitFor([&] { return !workspace.isRunning(QStringLiteral("com.spotify.client")); }));
    EXPECT_FALSE(workspace.open(QUrl(QStringLiteral("spotify://"))));
}

} // namespace
