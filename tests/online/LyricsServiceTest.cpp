#include "online/LyricsService.h"
#include "platform/DebugLog.h"
#include "platform/HttpPolicy.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QByteArray kRecord =
    R"({"trackName":"Other","plainLyrics":"Hello\nWorld","syncedLyrics":"[00:02.00]World\n[00:01.00]Hello"})";

struct LyricsServiceTest : ::testing::Test {
    TestContext test;
    LocalHttpServer server;

    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        test.context().defaults().setString(LyricsService::kBaseAddressKey, server.url().toString());
    }

    LyricsService& service() { return LyricsService::shared(); }

    static QString exactTarget(const QString& title, const QString& artist = QStringLiteral("Band"))
    {
        return QStringLiteral("/api/get?track_name=%1&artist_name=%2&album_name=").arg(title, artist);
    }

    void fetchAndWait(const QString& title, const QString& artist, const QString& album = QString())
    {
        service().fetch(title, artist, album);
        ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));
    }

    QString log()
    {
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(LyricsServiceTest, EmptyTitleOrArtistClearsWithoutAnyLookup)
{
    service().fetch(QStringLiteral("Song"), QString(), QStringLiteral("Album"));
    service().fetch(QString(), QStringLiteral("Band"), QString());
    TestContext::flushMainQueue();
    EXPECT_FALSE(service().current());
    EXPECT_FALSE(service().isLoading());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(log(), QString());
}

TEST_F(LyricsServiceTest, ExactHitIsPublishedAndCachedForAnyLetterCase)
{
    server.setResponse(exactTarget(QStringLiteral("Song")), "application/json", kRecord);
    fetchAndWait(QStringLiteral("Song"), QStringLiteral("Band"));

    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.rawQueryItems(),
              (QList<QPair<QString, QString>>{{QStringLiteral("track_name"), QStringLiteral("Song")},
                                              {QStringLiteral("artist_name"), QStringLiteral("Band")},
                                              {QStringLiteral("album_name"), QString()}}));
    EXPECT_EQ(request.headers.value("user-agent"), HttpPolicy::userAgent().toUtf8());

    ASSERT_TRUE(service().current());
    const Lyrics expected{QStringLiteral("Song"),
                          QStringLiteral("Band"),
                          {{1, QStringLiteral("Hello"), std::nullopt}, {2, QStringLiteral("World"), std::nullopt}},
                          QStringLiteral("Hello\nWorld")};
    EXPECT_EQ(*service().current(), expected) << "title and artist are the requested ones, lines sorted";
    const QString first = log();
    EXPECT_TRUE(first.contains(QStringLiteral("Lyrics: fetch start: title=Song artist=Band album=\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("Lyrics: Apple Music miss — falling back to lrclib\n")));
    EXPECT_TRUE(first.contains(QStringLiteral("Lyrics: GET exact ")
                               + server.url(exactTarget(QStringLiteral("Song"))).toString()));
    EXPECT_TRUE(first.contains(QStringLiteral("Lyrics: exact status=200 bytes=%1\n").arg(kRecord.size())));
    EXPECT_TRUE(first.contains(QStringLiteral("Lyrics: exact hit: synced=2 plainLen=11\n")));
    EXPECT_FALSE(first.contains(QStringLiteral("ERROR")));

    QSignalSpy currentSpy(&service(), &LyricsService::currentChanged);
    service().fetch(QStringLiteral("SONG"), QStringLiteral("band"), QString());
    EXPECT_EQ(currentSpy.count(), 1);
    EXPECT_EQ(*service().current(), expected);
    EXPECT_FALSE(service().isLoading());
    TestContext::flushMainQueue();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(log(), first);
}

TEST_F(LyricsServiceTest, FailedExactLookupFallsBackToTheFirstSearchRecord)
{
    // Anything but a JSON object with status 200 leads to the search.
    const LocalHttpServer::Response failures[] = {
        {404, "application/json", R"({"code":404})"},
        {200, "text/html", "<html>not json</html>"},
        {200, "application/json", "[]"},
        {200, "application/json", ""},
    };
    int n = 0;
    for (const LocalHttpServer::Response& failure : failures) {
        const QString title = QStringLiteral("T%1").arg(++n);
        server.setResponse(exactTarget(title) + QStringLiteral("Album"), failure);
        server.setResponse(QStringLiteral("/api/search?track_name=%1&artist_name=Band").arg(title), "application/json",
                           R"([{"syncedLyrics":"[00:03]first"},{"plainLyrics":"second"}])");
        fetchAndWait(title, QStringLiteral("Band"), QStringLiteral("Album"));
        ASSERT_TRUE(service().current()) << n;
        EXPECT_EQ(service().current()->synced, (QList<SyncedLyric>{{3, QStringLiteral("first"), std::nullopt}})) << n;
        EXPECT_FALSE(service().current()->plain) << n;
    }
    EXPECT_EQ(server.requestsFor(QStringLiteral("/api/search")).size(), 4);
    EXPECT_EQ(server.requestsFor(QStringLiteral("/api/search")).first().rawQueryItems().size(), 2)
        << "album is not sent";
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("Lyrics: exact status=404 bytes=12\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lyrics: fuzzy hit (2 total): synced=1 plainLen=0\n")));
}

TEST_F(LyricsServiceTest, MissesAreCachedAndARecordWithoutLyricsIsAHit)
{
    server.setResponse(QStringLiteral("/api/search"), "application/json", "[]");
    fetchAndWait(QStringLiteral("Nothing"), QStringLiteral("Band"));
    ASSERT_TRUE(service().current());
    EXPECT_TRUE(service().current()->isEmpty());
    EXPECT_EQ(service().current()->trackTitle, QStringLiteral("Nothing"));
    EXPECT_TRUE(log().contains(QStringLiteral("Lyrics: fuzzy miss\n")));

    // A search whose records are not all objects is a miss too.
    server.setResponse(QStringLiteral("/api/search?track_name=Mixed&artist_name=Band"), "application/json",
                       R"([{"plainLyrics":"x"}, 3])");
    fetchAndWait(QStringLiteral("Mixed"), QStringLiteral("Band"));
    EXPECT_TRUE(service().current()->isEmpty());

    server.setResponse(exactTarget(QStringLiteral("Null")), "application/json",
                       R"({"plainLyrics":null,"syncedLyrics":null})");
    fetchAndWait(QStringLiteral("Null"), QStringLiteral("Band"));
    EXPECT_TRUE(service().current()->isEmpty());
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/api/search")).size() == 2)
        << "a record without lyrics starts no search";

    const qsizetype before = server.requests().size();
    service().fetch(QStringLiteral("nothing"), QStringLiteral("BAND"), QString());
    TestContext::flushMainQueue();
    EXPECT_TRUE(service().current()->isEmpty());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(LyricsServiceTest, ANetworkFailureShowsNoLyricsButIsAskedAgainNextTime)
{
    test.context().defaults().setString(LyricsService::kBaseAddressKey, QStringLiteral("http://127.0.0.1:1"));
    fetchAndWait(QStringLiteral("Song"), QStringLiteral("Band"));
    ASSERT_TRUE(service().current());
    EXPECT_TRUE(service().current()->isEmpty());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("Lyrics: exact ERROR: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lyrics: exact status=-1 bytes=0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lyrics: fuzzy status=-1 bytes=0\n")));

    service().fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString());
    EXPECT_TRUE(service().isLoading()) << "nothing was cached";
    ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));
    EXPECT_EQ(log().count(QStringLiteral("GET exact")), 2);
}

TEST_F(LyricsServiceTest, OnlyDefinitiveAnswersAreCached)
{
    const QByteArray searchHit = R"([{"plainLyrics":"found"}])";
    struct Case {
        const char* name;
        LocalHttpServer::Response exact;
        LocalHttpServer::Response search;
        std::optional<QString> plain; // what is shown
        bool cached;
    };
    const Case cases[] = {
        {"exact miss, search hit",
         {404, "application/json", "{}"},
         {200, "application/json", searchHit},
         "found",
         true},
        {"exact not an object, search empty",
         {200, "application/json", "[]"},
         {200, "application/json", "[]"},
         std::nullopt,
         true},
        {"exact fails, search hit", {500, "text/plain", "down"}, {200, "application/json", searchHit}, "found", false},
        {"exact miss, search fails", {404, "application/json", "{}"}, {503, "text/plain", "busy"}, std::nullopt, false},
        {"exact miss, search not an array",
         {404, "application/json", "{}"},
         {200, "application/json", "{}"},
         std::nullopt,
         false},
        {"exact too large",
         {200, "application/json", QByteArray(LyricsService::kMaxBodyBytes + 1, ' ')},
         {200, "application/json", "[]"},
         std::nullopt,
         false},
        {"search too large",
         {404, "application/json", "{}"},
         {200, "application/json", "[" + QByteArray(LyricsService::kMaxBodyBytes, ' ') + "]"},
         std::nullopt,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("D%1").arg(++n);
        server.setResponse(exactTarget(title), c.exact);
        server.setResponse(QStringLiteral("/api/search?track_name=%1&artist_name=Band").arg(title), c.search);
        fetchAndWait(title, QStringLiteral("Band"));
        ASSERT_TRUE(service().current());
        EXPECT_EQ(service().current()->plain, c.plain);
        EXPECT_EQ(service().current()->trackTitle, title);

        const qsizetype before = server.requests().size();
        service().fetch(title, QStringLiteral("Band"), QString());
        EXPECT_EQ(service().isLoading(), !c.cached);
        ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));
        TestContext::flushMainQueue();
        EXPECT_EQ(server.requests().size() > before, !c.cached);
    }
}

TEST_F(LyricsServiceTest, AnAnswerStillArrivingAtTheDeadlineIsATimeOutAndNotCached)
{
    LocalHttpServer::Response slow{200, "application/json", kRecord};
    slow.trickle = true;
    server.setResponse(exactTarget(QStringLiteral("Slow")), slow);
    server.setResponse(QStringLiteral("/api/search"), "application/json", "[]");
    service().fetch(QStringLiteral("Slow"), QStringLiteral("Band"), QString());
    ASSERT_TRUE(waitFor([this] { return !server.requests().isEmpty(); }));
    for (int step = 0; step < 3; ++step) {
        test.clock().advance(LyricsService::kDeadlineSeconds / 3);
        server.trickle();
    }
    ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));
    ASSERT_TRUE(service().current());
    EXPECT_TRUE(service().current()->isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Lyrics: exact ERROR: The request timed out\n")));
    service().fetch(QStringLiteral("Slow"), QStringLiteral("Band"), QString());
    EXPECT_TRUE(service().isLoading()) << "a time-out is not an answer";
}

TEST_F(LyricsServiceTest, TwoAsksForTheTrackAlreadyLoadingMakeOneLookup)
{
    server.setResponse(exactTarget(QStringLiteral("Song")), "application/json", kRecord);
    server.hold();
    service().fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString());
    service().fetch(QStringLiteral("song"), QStringLiteral("BAND"), QString()); // the widget, at once
    ASSERT_TRUE(waitFor([this] { return !server.requests().isEmpty(); }));
    service().fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString()); // and again, mid-transfer
    server.release();
    ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));
    TestContext::flushMainQueue();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(service().current()->hasSynced());
    EXPECT_FALSE(log().contains(QStringLiteral("ERROR")));
    EXPECT_EQ(log().count(QStringLiteral("fetch start")), 1);
}

TEST_F(LyricsServiceTest, QueryValuesArePercentEncoded)
{
    fetchAndWait(QStringLiteral("Rock & Roll/é?"), QStringLiteral("A=B#"));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().target,
              "/api/get?track_name=Rock%20%26%20Roll%2F%C3%A9%3F&artist_name=A%3DB%23&album_name=");
}

TEST_F(LyricsServiceTest, ANewTrackCancelsTheRunningTransfer)
{
    server.setResponse(exactTarget(QStringLiteral("Old")), "application/json", kRecord);
    server.setResponse(exactTarget(QStringLiteral("New")), "application/json", R"({"plainLyrics":"new"})");
    server.hold();
    service().fetch(QStringLiteral("Old"), QStringLiteral("Band"), QString());
    ASSERT_TRUE(waitFor([this] { return !server.requests().isEmpty(); }));
    service().fetch(QStringLiteral("New"), QStringLiteral("Band"), QString());
    EXPECT_FALSE(service().current());
    EXPECT_TRUE(service().isLoading());
    ASSERT_TRUE(waitFor([this] { return server.requests().size() == 2; }));
    server.release();
    ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));

    EXPECT_EQ(service().current()->plain, QStringLiteral("new"));
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/api/search")).isEmpty()) << "the cancelled lookup does not search";
    EXPECT_TRUE(log().contains(QStringLiteral("Lyrics: exact ERROR: ")));

    // Nothing was cached for the cancelled track: asking again looks it up.
    fetchAndWait(QStringLiteral("Old"), QStringLiteral("Band"));
    EXPECT_EQ(server.requestsFor(QStringLiteral("/api/get")).size(), 3);
    EXPECT_EQ(service().current()->plain, QStringLiteral("Hello\nWorld"));
}

TEST_F(LyricsServiceTest, ALateAnswerForAnOlderTrackIsCachedButNotShown)
{
    server.setResponse(exactTarget(QStringLiteral("Old")), "application/json", R"({"plainLyrics":"old"})");
    server.setResponse(exactTarget(QStringLiteral("New")), "application/json", R"({"plainLyrics":"new"})");
    // Both requests are still asking the music service, so neither cancels a transfer.
    service().fetch(QStringLiteral("Old"), QStringLiteral("Band"), QString());
    service().fetch(QStringLiteral("New"), QStringLiteral("Band"), QString());
    ASSERT_TRUE(waitFor([this] { return server.requests().size() == 2 && !service().isLoading(); }));
    TestContext::flushMainQueue();
    ASSERT_TRUE(waitFor([this] { return log().count(QStringLiteral("exact hit")) == 2; }));
    EXPECT_EQ(service().current()->plain, QStringLiteral("new"));

    service().fetch(QStringLiteral("Old"), QStringLiteral("Band"), QString());
    EXPECT_EQ(service().current()->plain, QStringLiteral("old"));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(LyricsServiceTest, SignInChangeEmptiesTheCacheAndFetchesTheLastTrackAgain)
{
    server.setResponse(exactTarget(QStringLiteral("Song")), "application/json", kRecord);
    fetchAndWait(QStringLiteral("Song"), QStringLiteral("Band"));
    service().fetch(QStringLiteral("Song"), QString(), QString()); // keeps the last real request

    test.context().notifications().post(LyricsService::appleMusicAuthChangedNotification);
    EXPECT_FALSE(service().current());
    EXPECT_TRUE(service().isLoading());
    EXPECT_TRUE(log().contains(QStringLiteral("Lyrics: auth changed — flushing cache, refetching active\n")));
    ASSERT_TRUE(waitFor([this] { return !service().isLoading(); }));
    EXPECT_EQ(server.requestsFor(QStringLiteral("/api/get")).size(), 2);
    EXPECT_TRUE(service().current()->hasSynced());
}

TEST_F(LyricsServiceTest, UnusableBaseAddressStopsWithoutCaching)
{
    test.context().defaults().setString(LyricsService::kBaseAddressKey, QStringLiteral("not a url"));
    fetchAndWait(QStringLiteral("Song"), QStringLiteral("Band"));
    EXPECT_FALSE(service().current());
    EXPECT_FALSE(log().contains(QStringLiteral("GET exact")));
}

QStringList recordedWarnings;

TEST_F(LyricsServiceTest, ABaseThatIsNeitherHttpsNorLoopbackIsRefusedWithOneSystemLogLine)
{
    recordedWarnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                recordedWarnings.append(text);
        });
    for (const QString& base : {QStringLiteral("http://lrclib.net"), QStringLiteral("ftp://127.0.0.1")}) {
        SCOPED_TRACE(base.toStdString());
        recordedWarnings.clear();
        test.context().defaults().setString(LyricsService::kBaseAddressKey, base);
        LyricsService refusing;
        refusing.fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString());
        ASSERT_TRUE(waitFor([&] { return !refusing.isLoading(); }));
        EXPECT_FALSE(refusing.current());
        EXPECT_EQ(recordedWarnings.size(), 1);
        EXPECT_FALSE(log().contains(QStringLiteral("fuzzy")));
    }
    qInstallMessageHandler(previous);
}

} // namespace
