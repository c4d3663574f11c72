#include "online/SpotifyAPI.h"
#include "online/SpotifyAuthManager.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("com.quillfen.orvella.spotify");

QJsonArray entriesFrom(const char* json) { return QJsonDocument::fromJson(json).array(); }

// The queue client over a real auth manager whose token is valid for an
// hour, against a fake Web API.
struct SpotifyQueue : ::testing::Test {
    TestContext test;
    LocalHttpServer webAPI;
    LocalHttpServer accounts;
    int refreshed = 0;

    void SetUp() override
    {
        ASSERT_TRUE(webAPI.isListening() && accounts.isListening());
        const double referenceNow = test.clock().wallNow().toMSecsSinceEpoch() / 1000.0 - 978307200.0;
        test.secretStore().items.insert({kService, QStringLiteral("access_token")}, QStringLiteral("AT-secret"));
        test.secretStore().items.insert({kService, QStringLiteral("refresh_token")}, QStringLiteral("RT-secret"));
        test.secretStore().items.insert({kService, QStringLiteral("expires_at")},
                                        QString::number(referenceNow + 3600, 'g', 17));
        test.context().install(std::make_unique<SpotifyAuthManager>(
            SpotifyAuthManager::Settings{QStringLiteral("0123456789abcdef0123456789abcdef"), accounts.url(), 0}));
        test.context().install(std::make_unique<SpotifyAPI>(SpotifyAPI::Settings{webAPI.url()}));
        TestContext::flushMainQueue();
        test.context().notifications().addObserver(SpotifyAPI::queueRefreshedNotification, &test.context(),
                                                   [this](const QVariantMap&) { ++refreshed; });
    }

    void reply(int status, const QByteArray& body)
    {
        webAPI.setResponse(QStringLiteral("/v1/me/player/queue"),
                           LocalHttpServer::Response{status, "application/json", body});
    }

    int queueRequests() const { return webAPI.requestsFor(QStringLiteral("/v1/me/player/queue")).size(); }

    // Starts a fetch and waits until its answer has been logged.
    void fetch(const QString& expectedLine)
    {
        SpotifyAPI::shared().refreshQueueAsync();
        ASSERT_TRUE(waitFor([&] { return log().contains(expectedLine); })) << expectedLine.toStdString() << "\n"
                                                                           << log().toStdString();
    }

    // A request of the test's own through the client's network, after
    // whatever the client has sent so far, answered once the server has read it.
    void roundTrip()
    {
        auto* network = SpotifyAPI::shared().findChild<QNetworkAccessManager*>();
        ASSERT_NE(network, nullptr);
        const qsizetype before = webAPI.requestsFor(QStringLiteral("/probe")).size();
        QNetworkReply* probe = network->get(QNetworkRequest(webAPI.url(QStringLiteral("/probe"))));
        ASSERT_TRUE(waitFor([&] { return probe->isFinished(); }));
        probe->deleteLater();
        ASSERT_EQ(webAPI.requestsFor(QStringLiteral("/probe")).size(), before + 1);
    }

    QString log()
    {
        test.context().log().drain();
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST(SpotifyQueueParsing, KeepsTheFirstEightAndTheirPositions)
{
    QByteArray twelve = "[";
    for (int i = 1; i <= 12; ++i)
        twelve += (i > 1 ? "," : "") + QByteArray(R"({"name":"T)") + QByteArray::number(i) + R"("})";
    twelve += "]";
    const auto tracks = SpotifyAPI::parseQueue(QJsonDocument::fromJson(twelve).array());
    ASSERT_EQ(tracks.size(), 8);
    EXPECT_EQ(tracks.first().playlistIndex, 1);
    EXPECT_EQ(tracks.last().playlistIndex, 8);
    EXPECT_EQ(tracks.last().title, QStringLiteral("T8"));

    const auto mixed = SpotifyAPI::parseQueue(entriesFrom(R"([
        {"name":"One","artists":[{"name":"A"},{"name":"B"}]},
        {"name":"Two","artists":[{"id":1},{"name":"C"}]},
        {"artists":[{"name":"nameless"}]},
        {"name":"Episode"},
        {"name":"Odd","artists":"not a list"},
        {"name":5}
    ])"));
    ASSERT_EQ(mixed.size(), 4);
    EXPECT_EQ(mixed[0], (SpotifyAPI::UpNextTrack{QStringLiteral("One"), QStringLiteral("A, B"), 1}));
    EXPECT_EQ(mixed[1], (SpotifyAPI::UpNextTrack{QStringLiteral("Two"), QStringLiteral("C"), 2}));
    EXPECT_EQ(mixed[2], (SpotifyAPI::UpNextTrack{QStringLiteral("Episode"), QString(), 4}));
    EXPECT_EQ(mixed[3], (SpotifyAPI::UpNextTrack{QStringLiteral("Odd"), QString(), 5}));
}

TEST_F(SpotifyQueue, AFetchSendsTheTokenAndPublishesTheQueue)
{
    reply(200, R"({"currently_playing":{},"queue":[{"name":"Next","artists":[{"name":"Band"}]}]})");
    fetch(QStringLiteral("SpotifyAPI: queue: fetched 1 tracks"));
    TestContext::flushMainQueue();
    ASSERT_EQ(queueRequests(), 1);
    EXPECT_EQ(webAPI.requests().first().headers.value("authorization"), "Bearer AT-secret");
    EXPECT_EQ(SpotifyAPI::shared().cachedQueue(),
              (QList<SpotifyAPI::UpNextTrack>{{QStringLiteral("Next"), QStringLiteral("Band"), 1}}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(log().contains(QStringLiteral("AT-secret")));
}

TEST_F(SpotifyQueue, FailedRepliesOnlyLogAndKeepTheLastQueue)
{
    reply(200, R"({"queue":[{"name":"Kept"}]})");
    fetch(QStringLiteral("queue: fetched 1 tracks"));
    struct Case {
        int status;
        QByteArray body;
        QString line;
    };
    const QList<Case> cases{
        {401, R"({"error":{"status":401,"message":"The access token expired"}})",
         QStringLiteral("queue: no `queue` field in response, status=401")},
        {204, QByteArray(), QStringLiteral("queue: bad JSON, status=204, body=")},
        {200, "[1,2]", QStringLiteral("queue: bad JSON, status=200, body=[1,2]")},
        {200, "not json", QStringLiteral("queue: bad JSON, status=200, body=not json")},
        {200, R"({"queue":{"name":"x"}})", QStringLiteral("queue: no `queue` field in response, status=200")},
        {200, R"({"queue":[1,"two"]})", QStringLiteral("queue: no `queue` field in response, status=200")},
    };
    for (const Case& c : cases) {
        test.advance(4.5); // past the pause after a failure
        reply(c.status, c.body);
        fetch(c.line);
    }
    TestContext::flushMainQueue();
    EXPECT_EQ(SpotifyAPI::shared().cachedQueue(),
              (QList<SpotifyAPI::UpNextTrack>{{QStringLiteral("Kept"), QString(), 1}}));
    EXPECT_EQ(refreshed, 1);

    // An empty queue is a success too.
    test.advance(4.5);
    reply(200, R"({"queue":[]})");
    fetch(QStringLiteral("queue: fetched 0 tracks"));
    TestContext::flushMainQueue();
    EXPECT_TRUE(SpotifyAPI::shared().cachedQueue().isEmpty());
    EXPECT_EQ(refreshed, 2);
}

TEST_F(SpotifyQueue, TheCacheLivesFourSecondsAndFetchesRunOneAtATime)
{
    reply(200, R"({"queue":[{"name":"A"}]})");
    fetch(QStringLiteral("queue: fetched 1 tracks"));
    TestContext::flushMainQueue();
    test.advance(3);
    SpotifyAPI::shared().cachedQueue();
    test.advance(1); // exactly 4 s: still fresh
    SpotifyAPI::shared().cachedQueue();
    roundTrip();
    EXPECT_EQ(queueRequests(), 1);

    test.advance(1);
    webAPI.hold();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SpotifyAPI::shared().cachedQueue().size(), 1);
    ASSERT_TRUE(waitFor([&] { return queueRequests() == 2; }));
    webAPI.release();
    ASSERT_TRUE(waitFor([&] { return log().count(QStringLiteral("fetched 1 tracks")) == 2; }));
    roundTrip();
    EXPECT_EQ(queueRequests(), 2);
}

TEST_F(SpotifyQueue, WithoutAnAccountItLogsAndWaitsBeforeAskingAgain)
{
    reply(200, R"({"queue":[{"name":"Before"}]})");
    fetch(QStringLiteral("queue: fetched 1 tracks"));
    SpotifyAuthManager::shared().disconnect();
    test.advance(5);
    EXPECT_EQ(SpotifyAPI::shared().cachedQueue().size(), 1);
    TestContext::flushMainQueue();
    EXPECT_EQ(log().count(QStringLiteral("SpotifyAPI: queue: no valid token")), 1);
    SpotifyAPI::shared().cachedQueue();
    test.advance(2);
    SpotifyAPI::shared().cachedQueue();
    TestContext::flushMainQueue();
    EXPECT_EQ(log().count(QStringLiteral("SpotifyAPI: queue: no valid token")), 1);
    test.advance(3);
    SpotifyAPI::shared().cachedQueue();
    TestContext::flushMainQueue();
    EXPECT_EQ(log().count(QStringLiteral("SpotifyAPI: queue: no valid token")), 2);
    EXPECT_EQ(queueRequests(), 1);
}

} // namespace
