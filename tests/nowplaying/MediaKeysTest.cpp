#include "nowplaying/MediaKeys.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "support/TestContext.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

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

    static QString script(qint64 pid, const char* keystroke)
    {
        return QStringLiteral("tell application \"System Events\"\n"
                              "    try\n"
                              "        set p to first process whose unix id is %1\n"
                              "        tell p to keystroke %2\n"
                              "        return \"OK\"\n"
                              "    on error errMsg\n"
                              "        return \"ERR: \" & errMsg\n"
                              "    end try\n"
                              "end tell")
            .arg(pid)
            .arg(QString::fromUtf8(keystroke));
    }
    QList<Poster::Event> pressAndRelease(Poster::MediaKey key) const
    {
        return {{key, Poster::Phase::down}, {key, Poster::Phase::up}};
    }
};

TEST_F(MediaKeysFixture, ABrowserInFrontGetsTheWebPlayersShortcutTypedIntoIt)
{
    struct Case {
        Key key;
        const char* keystroke;
        const char* name;
    };
    const Case cases[] = {
        {Key::playPause, "\" \"", "playPause"},
        {Key::next, "\"N\" using {shift down}", "next"},
        {Key::previous, "\"P\" using {shift down}", "previous"},
    };
    test.frontmost().setFront("com.apple.Safari", 4242);
    poster().scriptAnswer = QStringLiteral("OK");
    QStringList expectedScripts;
    QStringList expectedLog;
    for (const Case& c : cases) {
        MediaKeys::send(c.key);
        expectedScripts.append(script(4242, c.keystroke));
        expectedLog.append(QStringLiteral("MediaKey %1 \u2192 keystroke pid 4242 (com.apple.Safari)").arg(c.name));
    }
    EXPECT_EQ(poster().scripts, expectedScripts);
    EXPECT_TRUE(poster().events.isEmpty());
    EXPECT_EQ(logMessages(), expectedLog);
}

TEST_F(MediaKeysFixture, AFailedKeystrokeFallsBackToTheMediaKeysWithoutLoggingTheError)
{
    const std::optional<QString> answers[] = {QStringLiteral("ERR: System Events got an error: not allowed"),
                                              std::nullopt, QStringLiteral("ok"), QStringLiteral("OK\n")};
    test.frontmost().setFront("org.mozilla.firefox", 77);
    for (const auto& answer : answers) {
        poster().scriptAnswer = answer;
        poster().events.clear();
        MediaKeys::send(Key::next);
        EXPECT_EQ(poster().events, pressAndRelease(Poster::MediaKey::next));
    }
    EXPECT_EQ(poster().scripts.size(), 4);
    const QStringList log = logMessages();
    ASSERT_EQ(log.size(), 8);
    for (int i = 0; i < 8; i += 2) {
        EXPECT_EQ(log[i], "MediaKey next \u2192 keystroke FAILED for pid 77");
        EXPECT_EQ(log[i + 1], "MediaKey next \u2192 broadcast (front=org.mozilla.firefox)");
    }
}

TEST_F(MediaKeysFixture, AnythingButAListedBrowserGetsTheMediaKeys)
{
    struct Case {
        const char* name;
        std::optional<FrontmostApplication::Application> front;
        const char* shownFront;
    };
    const Case cases[] = {
        {"another application", FrontmostApplication::Application{"com.apple.finder", 10}, "com.apple.finder"},
        {"a browser id in other letter case", FrontmostApplication::Application{"com.apple.safari", 11},
         "com.apple.safari"},
        {"no identifier", FrontmostApplication::Application{QString(), 12}, "?"},
        {"nothing in front", std::nullopt, "?"},
    };
    poster().scriptAnswer = QStringLiteral("OK");
    for (const Case& c : cases) {
        test.frontmost().front = c.front;
        poster().events.clear();
        logMessages();
        const qsizetype before = logMessages().size();
        MediaKeys::send(Key::playPause);
        EXPECT_TRUE(poster().scripts.isEmpty()) << c.name;
        EXPECT_EQ(poster().events, pressAndRelease(Poster::MediaKey::playPause)) << c.name;
        const QStringList log = logMessages().mid(before);
        EXPECT_EQ(log, QStringList{QStringLiteral("MediaKey playPause \u2192 broadcast (front=%1)").arg(c.shownFront)})
            << c.name;
    }
}

TEST_F(MediaKeysFixture, EveryListedBrowserIsRecognised)
{
    const char* browsers[] = {"com.google.Chrome",         "com.google.Chrome.canary", "company.thebrowser.Browser",
                              "com.apple.Safari",          "com.apple.SafariTechnologyPreview",
                              "org.mozilla.firefox",       "com.microsoft.edgemac",    "com.brave.Browser",
                              "com.brave.Browser.beta",    "com.brave.Browser.nightly", "com.vivaldi.Vivaldi",
                              "com.operasoftware.Opera"};
    poster().scriptAnswer = QStringLiteral("OK");
    for (const char* id : browsers) {
        test.frontmost().setFront(id, 5);
        MediaKeys::send(Key::previous);
    }
    EXPECT_EQ(poster().scripts.size(), 12);
    EXPECT_TRUE(poster().events.isEmpty());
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
