#include "nowplaying/MediaKeys.h"
#include "platform/AppContext.h"
#include "platform/BrowserPlayers.h"
#include "platform/DebugLog.h"
#include "platform/mpris/MprisBrowserPlayers.h"
#include "platform/mpris/MprisPlayerDirectory.h"
#include "support/ChildProcess.h"
#include "support/FakeMprisPlayer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <unistd.h>

namespace {

using Key = MediaKeys::Key;
using Poster = FakeKeyEventPoster;

struct MediaKeysFixture : ::testing::Test {
    TestContext test;

    FakeKeyEventPoster& poster() { return test.keyEvents(); }

    // The log messages without their stamps.
    static QStringList logMessages()
    {
        AppContext::current().log().drain();
        QFile file(DebugLog::defaultPath());
        QStringList messages;
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            messages.append(line.mid(line.indexOf("] ") + 2));
        return messages;
    }

    QList<Poster::Event> pressAndRelease(Poster::MediaKey key) const
    {
        return {{key, Poster::Phase::down}, {key, Poster::Phase::up}};
    }
};

TEST_F(MediaKeysFixture, WithoutBrowserPlayersEveryCommandIsTheMediaKey)
{
    struct Case {
        const char* name;
        std::optional<FrontmostApplication::Application> front;
        const char* shownFront;
    };
    const Case cases[] = {
        {"a browser", FrontmostApplication::Application{"org.mozilla.firefox", 10}, "org.mozilla.firefox"},
        {"another application", FrontmostApplication::Application{"org.gnome.Nautilus", 11}, "org.gnome.Nautilus"},
        {"no identifier", FrontmostApplication::Application{QString(), 12}, "?"},
        {"nothing in front", std::nullopt, "?"},
    };
    for (const bool standin : {false, true}) {
        if (standin)
            test.context().platform().browserPlayers = std::make_unique<StandinBrowserPlayers>();
        for (const Case& c : cases) {
            test.frontmost().front = c.front;
            for (const auto& [key, posted, name] :
                 {std::tuple{Key::playPause, Poster::MediaKey::playPause, "playPause"},
                  std::tuple{Key::next, Poster::MediaKey::next, "next"},
                  std::tuple{Key::previous, Poster::MediaKey::previous, "previous"}}) {
                poster().events.clear();
                const qsizetype before = logMessages().size();
                MediaKeys::send(key);
                EXPECT_EQ(poster().events, pressAndRelease(posted)) << c.name;
                EXPECT_EQ(
                    logMessages().mid(before),
                    QStringList{QStringLiteral("MediaKey %1 \u2192 broadcast (front=%2)").arg(name, c.shownFront)})
                    << c.name;
            }
        }
    }
}

ChildProcess::Options sleeper()
{
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("sleep"), QStringLiteral("30")};
    return options;
}

// The browsers' players on a private bus. They answer from this test's own
// process, so a window of the process that started the test stands for the
// browser they belong to.
struct MediaKeysOverMpris : MediaKeysFixture {
    MprisTestBus bus;
    std::shared_ptr<MprisPlayerDirectory> directory;
    std::vector<std::unique_ptr<FakeMprisPlayer>> players;

    void SetUp() override
    {
        ORVELLA_REQUIRE_SERVER(bus.isRunning(), bus.failure());
        directory = std::make_shared<MprisPlayerDirectory>(bus.connection());
        test.context().platform().browserPlayers = std::make_unique<MprisBrowserPlayers>(directory);
    }

    FakeMprisPlayer& add(const QString& name, const QString& status)
    {
        players.push_back(std::make_unique<FakeMprisPlayer>(bus.address(), "org.mpris.MediaPlayer2." + name, name));
        players.back()->setStatus(status);
        return *players.back();
    }
    // Until the directory has read every player's state and process.
    void settle(const std::function<bool()>& condition = [] { return true; })
    {
        ASSERT_TRUE(waitFor([&] { return directory->isSettled() && condition(); }));
    }
    // A round trip to the player: what it announced before has arrived too.
    void heardFrom(FakeMprisPlayer& player)
    {
        QDBusMessage ping =
            QDBusMessage::createMethodCall(player.busName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ping.setArguments({QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")});
        bus.connection().call(ping);
        QCoreApplication::processEvents();
    }
    bool firstIs(const QString& name)
    {
        const auto browsers = directory->browserPlayers();
        return !browsers.isEmpty() && browsers.first().busName == "org.mpris.MediaPlayer2." + name;
    }
};

TEST_F(MediaKeysOverMpris, TheFrontmostBrowsersPlayerTakesEachCommandAndNothingIsTyped)
{
    FakeMprisPlayer& player = add("chromium.instance42", "Paused");
    add("vlc", "Playing"); // not a browser: never asked
    settle([&] { return directory->browserPlayers().size() == 1; });
    // Matched by process, not by name: the window's class says Chrome.
    test.frontmost().setFront("com.google.Chrome", qint64(getppid()));

    QStringList expectedCalls;
    QStringList expectedLog;
    for (const auto& [key, method, name] :
         {std::tuple{Key::playPause, "PlayPause", "playPause"}, std::tuple{Key::next, "Next", "next"},
          std::tuple{Key::previous, "Previous", "previous"}}) {
        MediaKeys::send(key);
        expectedCalls.append(method);
        expectedLog.append(
            QStringLiteral("MediaKey %1 \u2192 player chromium.instance42 (front=com.google.Chrome)").arg(name));
        EXPECT_EQ(player.calls(), expectedCalls);
    }
    EXPECT_TRUE(players[1]->calls().isEmpty());
    EXPECT_TRUE(poster().events.isEmpty());
    EXPECT_EQ(logMessages(), expectedLog);
}

TEST_F(MediaKeysOverMpris, WithAnotherProgramInFrontTheBrowserPlayerThatMostRecentlyPlayedTakesIt)
{
    FakeMprisPlayer& firefox = add("firefox.instance_1_7", "Playing");
    FakeMprisPlayer& chromium = add("chromium.instance9", "Paused");
    settle([&] { return firstIs("firefox.instance_1_7"); });
    firefox.setStatus("Paused");
    heardFrom(firefox);
    chromium.setStatus("Playing");
    chromium.setStatus("Paused");
    settle([&] { return firstIs("chromium.instance9"); });

    // A program whose process is no parent of the players'.
    ChildProcess terminal(sleeper());
    ASSERT_TRUE(terminal.started());
    test.frontmost().setFront("org.gnome.Terminal", terminal.pid());
    MediaKeys::send(Key::next);
    EXPECT_EQ(chromium.calls(), QStringList{"Next"});
    EXPECT_TRUE(firefox.calls().isEmpty());

    // Nothing in front; firefox plays again, so it is the most recent now.
    test.frontmost().front.reset();
    firefox.setStatus("Playing");
    settle([&] { return firstIs("firefox.instance_1_7"); });
    MediaKeys::send(Key::playPause);
    EXPECT_EQ(firefox.calls(), QStringList{"PlayPause"});
    EXPECT_EQ(chromium.calls(), QStringList{"Next"});
    EXPECT_TRUE(poster().events.isEmpty());
    EXPECT_EQ(logMessages().last(), QStringLiteral("MediaKey playPause \u2192 player firefox.instance_1_7 (front=?)"));
}

TEST_F(MediaKeysOverMpris, APlayerThatDoesNotAnswerIsLoggedAndNoMediaKeyFollows)
{
    FakeMprisPlayer& firefox = add("firefox", "Playing");
    settle([&] { return directory->browserPlayers().size() == 1; });
    firefox.setHung(true);
    MediaKeys::send(Key::previous);
    EXPECT_TRUE(poster().events.isEmpty());
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("MediaKey previous \u2192 player firefox FAILED")});
}

TEST_F(MediaKeysOverMpris, OnlyOtherPlayersMeansTheMediaKey)
{
    add("vlc", "Playing");
    add("spotify", "Playing");
    settle();
    test.frontmost().setFront("org.mozilla.firefox", qint64(getppid()));
    MediaKeys::send(Key::next);
    EXPECT_EQ(poster().events, pressAndRelease(Poster::MediaKey::next));
    for (const auto& player : players)
        EXPECT_TRUE(player->calls().isEmpty());
}

TEST(MediaKeysProcesses, APlayerRunsUnderTheWindowsProcessOrOneOfItsParents)
{
    ChildProcess child(sleeper());
    ASSERT_TRUE(child.started());
    const qint64 self = getpid();
    const qint64 parent = getppid();
    struct Case {
        qint64 player;
        qint64 window;
        bool under;
    };
    const Case cases[] = {
        {self, self, true},    {self, parent, true},       {child.pid(), self, true},  {child.pid(), parent, true},
        {parent, self, false}, {self, child.pid(), false}, {self, 1, false}, // everything runs under init
        {self, 0, false},      {0, self, false},           {999'999'999, self, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MprisBrowserPlayers::runsUnder(c.player, c.window), c.under) << c.player << " under " << c.window;
}

TEST_F(MediaKeysFixture, KeysThatCannotBePostedAreSkippedQuietly)
{
    poster().canPost = false;
    MediaKeys::send(Key::next);
    EXPECT_TRUE(poster().events.isEmpty());
    EXPECT_EQ(logMessages(), QStringList{"MediaKey next \u2192 broadcast (front=?)"});
}

TEST(MediaKeysKey, RawValues)
{
    EXPECT_EQ(MediaKeys::keyFromRawValue(16), Key::playPause);
    EXPECT_EQ(MediaKeys::keyFromRawValue(17), Key::next);
    EXPECT_EQ(MediaKeys::keyFromRawValue(18), Key::previous);
    for (const std::uint32_t other : {0u, 15u, 19u, 0x100a00u})
        EXPECT_EQ(MediaKeys::keyFromRawValue(other), std::nullopt) << other;
}

} // namespace
