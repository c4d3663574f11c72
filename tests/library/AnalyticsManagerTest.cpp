#include "library/AnalyticsManager.h"
#include "platform/UserDefaults.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Analytics : ::testing::Test {
    TestContext test;
    UserDefaults& defaults() { return test.context().defaults(); }
};

TEST_F(Analytics, EveryOptOutChangeForgetsTheLastPing)
{
    AnalyticsManager& analytics = AnalyticsManager::shared();
    EXPECT_FALSE(analytics.isOptedOut());
    for (bool optedOut : {true, false}) {
        defaults().setDouble(AnalyticsManager::kLastPingKey, 1.0e9);
        analytics.setOptedOut(optedOut);
        EXPECT_EQ(analytics.isOptedOut(), optedOut);
        EXPECT_EQ(defaults().boolValue(AnalyticsManager::kOptOutKey), optedOut);
        EXPECT_FALSE(defaults().contains(AnalyticsManager::kLastPingKey));
    }
}

TEST_F(Analytics, AStoredFlagOfAnotherTypeIsNotAnOptOut)
{
    defaults().setString(AnalyticsManager::kOptOutKey, QStringLiteral("true"));
    EXPECT_FALSE(AnalyticsManager::shared().isOptedOut());
}

struct Ping : Analytics {
    LocalHttpServer server;

    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        server.setResponse(QStringLiteral("/ping"), LocalHttpServer::Response{500, "text/plain", "down"});
        defaults().setString(AnalyticsManager::kEndpointKey, server.url(QStringLiteral("/ping")).toString());
    }

    double now() { return double(test.clock().wallNow().toMSecsSinceEpoch()) / 1000.0; }

    // Sends one more ping that is due and returns all received once it is in;
    // a ping wrongly sent before it would most likely be among them.
    QList<LocalHttpServer::Request> pingsAfterOneMore()
    {
        const qsizetype before = server.requests().size();
        defaults().remove(AnalyticsManager::kLastPingKey);
        AnalyticsManager::shared().pingIfNeeded();
        EXPECT_TRUE(waitFor([&] { return server.requests().size() > before; }));
        return server.requests();
    }

    QJsonObject body(const LocalHttpServer::Request& request) { return QJsonDocument::fromJson(request.body).object(); }
};

TEST_F(Ping, FirstLaunchMakesAnIdentifierStoresTheTimeAndPostsTheFourTexts)
{
    AnalyticsManager::shared().pingIfNeeded();
    EXPECT_EQ(defaults().doubleValue(AnalyticsManager::kLastPingKey), now());
    const QString id = defaults().string(AnalyticsManager::kInstallIdKey).value_or(QString());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("\\A[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\z")).match(id).hasMatch())
        << id.toStdString();

    ASSERT_TRUE(waitFor([this] { return !server.requests().isEmpty(); }));
    const LocalHttpServer::Request ping = server.requests().first();
    EXPECT_EQ(ping.method, "POST");
    EXPECT_EQ(ping.target, "/ping");
    EXPECT_EQ(ping.headers.value("content-type"), "application/json");
    EXPECT_TRUE(ping.headers.value("user-agent").startsWith("Orvella/"));
    // Compact: no whitespace outside the texts.
    EXPECT_FALSE(ping.body.contains(": ") || ping.body.contains('\n'));
    const QJsonObject sent = body(ping);
    EXPECT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.value(QStringLiteral("installId")).toString(), id);
    EXPECT_EQ(sent.value(QStringLiteral("app")).toString(), QStringLiteral("orvella"));
    EXPECT_EQ(sent.value(QStringLiteral("version")).toString(), QStringLiteral("0.0.0"));
    const QJsonValue osMajor = sent.value(QStringLiteral("osMajor"));
    ASSERT_TRUE(osMajor.isString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9]+\\z")).match(osMajor.toString()).hasMatch());
}

TEST_F(Ping, IsDueOnlyADayAfterTheLastOne)
{
    struct Case {
        const char* name;
        double lastPingAgo;
        bool sends;
    };
    const Case cases[] = {
        {"a second short of a day", 86399, false},
        {"exactly a day", 86400, true},
        {"long ago", 10 * 86400.0, true},
        // The clock was set back.
        {"in the future", -3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        const double last = now() - c.lastPingAgo;
        defaults().setDouble(AnalyticsManager::kLastPingKey, last);
        AnalyticsManager::shared().pingIfNeeded();
        EXPECT_EQ(defaults().doubleValue(AnalyticsManager::kLastPingKey), c.sends ? now() : last);
        if (c.sends) {
            EXPECT_TRUE(waitFor([this] { return server.requests().size() == 1; }));
        } else {
            EXPECT_EQ(pingsAfterOneMore().size(), 1);
        }
    }
}

TEST_F(Ping, AnOptedOutUserSendsNothingAndOptingBackInPingsAtOnce)
{
    AnalyticsManager& analytics = AnalyticsManager::shared();
    analytics.setOptedOut(true);
    analytics.pingIfNeeded();
    EXPECT_FALSE(defaults().contains(AnalyticsManager::kLastPingKey));
    EXPECT_FALSE(defaults().contains(AnalyticsManager::kInstallIdKey));

    analytics.setOptedOut(false);
    analytics.pingIfNeeded();
    ASSERT_TRUE(waitFor([this] { return server.requests().size() == 1; }));
    // Once a launch, once a day.
    analytics.pingIfNeeded();
    EXPECT_EQ(pingsAfterOneMore().size(), 2);
}

TEST_F(Ping, TheIdentifierIsKeptOnceMadeAndAnEmptyOneIsReplaced)
{
    defaults().setString(AnalyticsManager::kInstallIdKey, QStringLiteral("kept-id"));
    AnalyticsManager::shared().pingIfNeeded();
    ASSERT_TRUE(waitFor([this] { return server.requests().size() == 1; }));
    EXPECT_EQ(body(server.requests()[0]).value(QStringLiteral("installId")).toString(), QStringLiteral("kept-id"));

    server.clearRequests();
    defaults().setString(AnalyticsManager::kInstallIdKey, QString());
    const QList<LocalHttpServer::Request> pings = pingsAfterOneMore();
    ASSERT_EQ(pings.size(), 1);
    const QString made = defaults().string(AnalyticsManager::kInstallIdKey).value_or(QString());
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(body(pings[0]).value(QStringLiteral("installId")).toString(), made);
}

TEST_F(Ping, TheVersionIsTheApplicationsOwn)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.1"));
    const QList<LocalHttpServer::Request> pings = pingsAfterOneMore();
    QCoreApplication::setApplicationVersion(QString());
    ASSERT_EQ(pings.size(), 1);
    EXPECT_EQ(body(pings[0]).value(QStringLiteral("version")).toString(), QStringLiteral("2.3.1"));
}

TEST_F(Ping, AnEndpointThatIsNeitherHttpsNorLoopbackSendsNothingButCountsAsTheDaysPing)
{
    for (const QString& endpoint :
         {QString(), QStringLiteral("not a url"), QStringLiteral("file:///tmp/ping"),
          QStringLiteral("ftp://127.0.0.1/ping"), QStringLiteral("http://example.com/ping")}) {
        SCOPED_TRACE(endpoint.toStdString());
        defaults().setString(AnalyticsManager::kEndpointKey, endpoint);
        defaults().remove(AnalyticsManager::kLastPingKey);
        AnalyticsManager::shared().pingIfNeeded();
        EXPECT_EQ(defaults().doubleValue(AnalyticsManager::kLastPingKey), now());
    }
    defaults().remove(AnalyticsManager::kEndpointKey);
    defaults().remove(AnalyticsManager::kLastPingKey);
    AnalyticsManager::shared().pingIfNeeded();
    EXPECT_EQ(defaults().doubleValue(AnalyticsManager::kLastPingKey), now());
    EXPECT_FALSE(defaults().contains(AnalyticsManager::kInstallIdKey));
}

} // namespace
