#include "platform/mpris/MprisPlayerDirectory.h"
#include "platform/mpris/MprisWorkspace.h"
#include "support/FakeMprisPlayer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDBusMessage>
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

    // A round trip to the player: whatever it announced before is delivered here too.
    void heardFrom(FakeMprisPlayer& player)
    {
        QDBusMessage ping =
            QDBusMessage::createMethodCall(player.busName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ping.setArguments({QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")});
        bus_.connection().call(ping);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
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
    ::testing::Values(MappingCase{"nothing", {}, "", ""},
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
                      MappingCase{"spotifyInstances",
                                  {{"spotify.instance9", "Spotify"}, {"spotify.instance10", "Spotify"}},
                                  "spotify.instance10",
                                  ""}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(MprisDirectoryTest, MusicIsThePlayerThatMostRecentlyStartedPlaying)
{
    // Both were there before the program looked.
    FakeMprisPlayer& mpv = add(QStringLiteral("mpv"), QStringLiteral("mpv Media Player"));
    mpv.setStatus(QStringLiteral("Paused"));
    auto vlc = std::make_unique<FakeMprisPlayer>(bus_.address(), kPrefix + QStringLiteral("vlc"),
                                                 QStringLiteral("VLC media player"));
    vlc->setStatus(QStringLiteral("Playing"));
    MprisPlayerDirectory directory(bus_.connection());
    ASSERT_TRUE(waitFor([&] { return directory.isSettled(); }));
    EXPECT_EQ(mapped(directory, MprisRole::music), QStringLiteral("vlc"));

    // A pause keeps the one chosen, though another paused player comes first by name.
    vlc->setStatus(QStringLiteral("Paused"));
    heardFrom(*vlc);
    EXPECT_EQ(mapped(directory, MprisRole::music), QStringLiteral("vlc"));

    // Starting to play takes over; pausing again keeps it.
    mpv.setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("mpv"); }));
    vlc->setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("vlc"); }));
    vlc->setStatus(QStringLiteral("Stopped"));
    heardFrom(*vlc);
    // mpv plays on, so it is the one.
    EXPECT_EQ(mapped(directory, MprisRole::music), QStringLiteral("mpv"));
    mpv.setStatus(QStringLiteral("Paused"));
    heardFrom(mpv);
    EXPECT_EQ(mapped(directory, MprisRole::music), QStringLiteral("mpv"));

    // When the chosen one quits, the one that played most recently follows.
    vlc->setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("vlc"); }));
    vlc.reset();
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("mpv"); }));
}

TEST_F(MprisDirectoryTest, WhenTheChosenOneQuitsTheMostRecentlyPlayedFollowsElseTheFirstByName)
{
    add(QStringLiteral("audacious"), QStringLiteral("Audacious")).setStatus(QStringLiteral("Paused"));
    FakeMprisPlayer& clementine = add(QStringLiteral("clementine"), QStringLiteral("Clementine"));
    clementine.setStatus(QStringLiteral("Paused"));
    auto vlc = std::make_unique<FakeMprisPlayer>(bus_.address(), kPrefix + QStringLiteral("vlc"),
                                                 QStringLiteral("VLC media player"));
    MprisPlayerDirectory directory(bus_.connection());
    ASSERT_TRUE(waitFor([&] { return directory.isSettled(); }));
    EXPECT_EQ(mapped(directory, MprisRole::music), QStringLiteral("audacious"));

    // clementine played and stopped before vlc started: after vlc, clementine.
    clementine.setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("clementine"); }));
    clementine.setStatus(QStringLiteral("Paused"));
    vlc->setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("vlc"); }));
    vlc.reset();
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("clementine"); }));

    // Nobody else ever played: the first by name.
    FakeMprisPlayer& rhythmbox = add(QStringLiteral("rhythmbox"), QStringLiteral("Rhythmbox"));
    heardFrom(rhythmbox);
    clementine.quit();
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("audacious"); }));
}

struct StartCase {
    const char* label;
    std::vector<std::pair<const char*, const char*>> players; // name, state before the program looked
    const char* music;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.label; }

class MprisStartTest : public MprisDirectoryTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MprisStartTest, ThoseAlreadyPlayingCountInNameOrder)
{
    for (const auto& [name, state] : GetParam().players)
        add(QString::fromLatin1(name), QStringLiteral("Player")).setStatus(QString::fromLatin1(state));
    MprisPlayerDirectory directory(bus_.connection());
    ASSERT_TRUE(waitFor([&] { return directory.isSettled(); }));
    EXPECT_EQ(mapped(directory, MprisRole::music), QString::fromLatin1(GetParam().music));
}

INSTANTIATE_TEST_SUITE_P(
    Players, MprisStartTest,
    ::testing::Values(
        StartCase{"aPausedOneAndAPlayingOne", {{"mpv", "Paused"}, {"vlc", "Playing"}}, "vlc"},
        StartCase{
            "twoPlayingTheFirstByName", {{"vlc", "Playing"}, {"audacious", "Playing"}, {"mpv", "Paused"}}, "audacious"},
        StartCase{"anInstanceIsAPlayerOfItsOwn", {{"vlc", "Paused"}, {"vlc.instance1", "Playing"}}, "vlc.instance1"},
        StartCase{"nonePlayingTheFirstByName", {{"vlc", "Stopped"}, {"mpv", "Paused"}}, "mpv"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(MprisDirectoryTest, APlayerStartedLaterBeatsThoseThatWerePlayingAtStart)
{
    add(QStringLiteral("audacious"), QStringLiteral("Audacious")).setStatus(QStringLiteral("Playing"));
    add(QStringLiteral("vlc"), QStringLiteral("VLC media player")).setStatus(QStringLiteral("Playing"));
    MprisPlayerDirectory directory(bus_.connection());
    ASSERT_TRUE(waitFor([&] { return directory.isSettled(); }));
    ASSERT_EQ(mapped(directory, MprisRole::music), QStringLiteral("audacious"));
    FakeMprisPlayer& mpv = add(QStringLiteral("mpv"), QStringLiteral("mpv"));
    mpv.setStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("mpv"); }));
}

class MprisProxyTest : public MprisDirectoryTest, public ::testing::WithParamInterface<std::string> {};

std::vector<std::string> proxies()
{
    std::vector<std::string> names;
    for (const QString& name : MprisPlayerDirectory::proxyNames())
        names.push_back(name.toStdString());
    return names;
}

TEST_P(MprisProxyTest, IsNeverChosenEvenWhilePlaying)
{
    FakeMprisPlayer& proxy = add(QString::fromStdString(GetParam()), QStringLiteral("Proxy"));
    proxy.setStatus(QStringLiteral("Playing"));
    MprisPlayerDirectory directory(bus_.connection());
    ASSERT_TRUE(waitFor([&] { return directory.isSettled(); }));
    EXPECT_EQ(mapped(directory, MprisRole::music), QString());

    FakeMprisPlayer& real = add(QStringLiteral("zzz_player"), QStringLiteral("Player"));
    real.setStatus(QStringLiteral("Paused"));
    ASSERT_TRUE(waitFor([&] { return mapped(directory, MprisRole::music) == QStringLiteral("zzz_player"); }));
    proxy.setStatus(QStringLiteral("Paused"));
    proxy.setStatus(QStringLiteral("Playing"));
    heardFrom(proxy);
    EXPECT_EQ(mapped(directory, MprisRole::music), QStringLiteral("zzz_player"));
}

// Every name of the one list.
INSTANTIATE_TEST_SUITE_P(Proxies, MprisProxyTest, ::testing::ValuesIn(proxies()), [](const auto& test) {
    return QString::fromStdString(test.param).remove(QLatin1Char('-')).toStdString();
});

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
        return workspace.isRunning(QStringLiteral("com.spotify.client"))
            && workspace.isRunning(QStringLiteral("com.apple.Music"));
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
