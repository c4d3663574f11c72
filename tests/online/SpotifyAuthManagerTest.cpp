#include "online/SpotifyAuthManager.h"
#include "platform/DebugLog.h"
#include "support/LocalHttpServer.h"
#include "support/SystemLogCapture.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace {

const QString kClientID = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kService = QStringLiteral("com.quillfen.orvella.spotify");
const QByteArray kTokens = R"({"access_token":"AT-secret-1","refresh_token":"RT-secret-1","expires_in":3600})";

// Seconds since 2001-01-01 UTC on the test's wall clock.
double referenceNow(TestContext& test) { return test.clock().wallNow().toMSecsSinceEpoch() / 1000.0 - 978307200.0; }

QMap<QString, QString> formFields(const QByteArray& body)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return fields;
}

struct SpotifyAuth : ::testing::Test {
    TestContext test;
    SystemLogCapture systemLog;
    LocalHttpServer accounts;
    QStringList secrets{QStringLiteral("AT-secret-1"), QStringLiteral("RT-secret-1"), QStringLiteral("AT-secret-2"),
                        QStringLiteral("the-code")};

    void SetUp() override { ASSERT_TRUE(accounts.isListening()); }

    // Nothing secret may reach either log, whatever the test did.
    void TearDown() override
    {
        test.context().log().drain();
        QFile file(DebugLog::defaultPath());
        const QString debugLog = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        for (const QString& secret : secrets) {
            EXPECT_FALSE(debugLog.contains(secret)) << secret.toStdString();
            EXPECT_FALSE(systemLog.contains(secret)) << secret.toStdString();
        }
    }

    SpotifyAuthManager::Settings settings(const QString& clientID = kClientID) { return {clientID, accounts.url(), 0}; }

    std::unique_ptr<SpotifyAuthManager> makeManager(const QString& clientID = kClientID)
    {
        auto manager = std::make_unique<SpotifyAuthManager>(settings(clientID));
        TestContext::flushMainQueue();
        return manager;
    }

    void storeTokens(const QString& access, const QString& refresh, std::optional<double> expiresAt)
    {
        test.secretStore().items.insert({kService, QStringLiteral("access_token")}, access);
        test.secretStore().items.insert({kService, QStringLiteral("refresh_token")}, refresh);
        if (expiresAt)
            test.secretStore().items.insert({kService, QStringLiteral("expires_at")},
                                            QString::number(*expiresAt, 'g', 17));
    }

    // The manager's end of a connection to its listener, once accepted.
    static QTcpSocket* acceptedEnd(const QObject& manager, const QTcpSocket& client)
    {
        for (QTcpSocket* socket : manager.findChildren<QTcpSocket*>())
            if (socket->peerPort() == client.localPort() && socket->localPort() == client.peerPort())
                return socket;
        return nullptr;
    }
    // Whether the manager has read everything the client sent: nothing is
    // left unacknowledged on the client's side, nor unread on the manager's.
    static bool readThrough(const QObject& manager, const QTcpSocket& client)
    {
        QTcpSocket* end = acceptedEnd(manager, client);
        int unsent = -1;
        int unread = -1;
        return end && client.bytesToWrite() == 0 && ::ioctl(int(client.socketDescriptor()), SIOCOUTQ, &unsent) == 0
            && unsent == 0 && ::ioctl(int(end->socketDescriptor()), FIONREAD, &unread) == 0 && unread == 0
            && end->bytesAvailable() == 0;
    }

    // What a browser would do: sends the bytes in the given pieces and
    // returns all it gets back until the connection closes. Given the
    // manager, each piece waits until it has read the one before, so that
    // they arrive as reads of their own.
    QByteArray browse(quint16 port, const QList<QByteArray>& pieces, bool expectClose = true,
                      const QObject* manager = nullptr)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        waitFor(
            [&] {
                return socket.state() == QAbstractSocket::ConnectedState
                    || socket.error() != QAbstractSocket::UnknownSocketError;
            },
            std::chrono::seconds(5));
        if (socket.state() != QAbstractSocket::ConnectedState)
            return "not connected";
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            socket.write(pieces[i]);
            socket.flush();
            if (manager && i + 1 < pieces.size()) {
                EXPECT_TRUE(waitFor([&] { return readThrough(*manager, socket); })) << "piece " << i;
            }
        }
        QByteArray reply;
        const bool closed = waitFor(
            [&] {
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            std::chrono::seconds(expectClose ? 5 : 0));
        reply += socket.readAll();
        EXPECT_EQ(closed, expectClose);
        return reply;
    }

    static QByteArray redirect(const QString& query)
    {
        return "GET /orvella-spotify-callback?" + query.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }

    QUrlQuery openedQuery()
    {
        return test.workspace().opened.isEmpty() ? QUrlQuery() : QUrlQuery(test.workspace().opened.last());
    }
    QString state() { return openedQuery().queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded); }

    bool waitForTokenRequests(int count)
    {
        return waitFor([&] { return accounts.requestsFor(QStringLiteral("/api/token")).size() >= count; });
    }
};

TEST(SpotifyPkce, ChallengeVerifierAndFormEncoding)
{
    // The worked example of the PKCE standard.
    EXPECT_EQ(SpotifyAuthManager::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~");
    QSet<QChar> seen;
    QSet<QString> verifiers;
    for (int i = 0; i < 200; ++i) {
        const QString verifier = SpotifyAuthManager::makeCodeVerifier();
        ASSERT_EQ(verifier.size(), 64);
        for (const QChar c : verifier) {
            ASSERT_TRUE(alphabet.contains(c)) << verifier.toStdString();
            seen.insert(c);
        }
        verifiers.insert(verifier);
        const QString challenge = SpotifyAuthManager::codeChallenge(verifier);
        EXPECT_EQ(challenge.size(), 43);
        EXPECT_FALSE(challenge.contains(QLatin1Char('=')) || challenge.contains(QLatin1Char('+'))
                     || challenge.contains(QLatin1Char('/')));
    }
    EXPECT_EQ(verifiers.size(), 200);
    EXPECT_EQ(seen.size(), alphabet.size()); // 12,800 draws reach every character

    EXPECT_EQ(SpotifyAuthManager::formEncode({{QStringLiteral("k"), QStringLiteral("a b&c=d+e/é")}}),
              QByteArray("k=a%20b%26c%3Dd%2Be/%C3%A9"));
}

TEST_F(SpotifyAuth, WithoutAClientIDNothingOpens)
{
    auto manager = makeManager(QStringLiteral("REPLACE_WITH_YOUR_CLIENT_ID"));
    EXPECT_FALSE(manager->isConfigured());
    manager->startAuthorization();
    EXPECT_TRUE(test.workspace().opened.isEmpty());
    EXPECT_EQ(manager->listeningPort(), 0);
    EXPECT_TRUE(systemLog.contains(QStringLiteral("[Orvella] Spotify Client ID not set — auth aborted")));
}

TEST_F(SpotifyAuth, ANonHttpsAccountsAddressIsRefused)
{
    SpotifyAuthManager manager({kClientID, QUrl(QStringLiteral("http://accounts.example.com")), 0});
    TestContext::flushMainQueue();
    manager.startAuthorization();
    EXPECT_TRUE(test.workspace().opened.isEmpty());
    EXPECT_EQ(manager.listeningPort(), 0);
    EXPECT_TRUE(systemLog.contains(QStringLiteral("Spotify accounts address refused")));
}

TEST_F(SpotifyAuth, SignInFromBrowserToStoredTokens)
{
    accounts.setResponse(QStringLiteral("/api/token"), "application/json", kTokens);
    auto manager = makeManager();
    EXPECT_FALSE(manager->isAuthorized());
    manager->startAuthorization();
    ASSERT_EQ(test.workspace().opened.size(), 1);
    const QUrl opened = test.workspace().opened.first();
    EXPECT_EQ(opened.path(), QStringLiteral("/authorize"));
    const QUrlQuery query(opened);
    QStringList names;
    for (const auto& item : query.queryItems())
        names.append(item.first);
    EXPECT_EQ(names,
              (QStringList{"client_id", "response_type", "redirect_uri", "code_challenge_method", "code_challenge",
                           "scope", "state"}));
    EXPECT_EQ(query.queryItemValue("client_id"), kClientID);
    EXPECT_EQ(query.queryItemValue("response_type"), QStringLiteral("code"));
    const quint16 port = manager->listeningPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1/orvella-spotify-callback").arg(port));
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded),
              QStringLiteral("user-read-playback-state user-read-currently-playing user-modify-playback-state"));
    EXPECT_GE(state().size(), 22); // at least 128 random bits
    const QString challenge = query.queryItemValue("code_challenge");

    // The request line arrives in two packets; the code carries an escape
    // and other parameters follow it.
    const QByteArray request = redirect(QStringLiteral("code=the%2Dcode&state=%1&extra=1").arg(state()));
    const QByteArray reply = browse(port, {request.left(20), request.mid(20)}, true, manager.get());
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    ASSERT_GT(headEnd, 0) << reply.toStdString();
    const QByteArray body = reply.mid(headEnd + 4);
    EXPECT_EQ(reply.left(headEnd + 4),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(body.contains("<title>Orvella</title>"));
    EXPECT_TRUE(body.contains("<h1>\xE2\x9C\x93 Connected</h1>"));
    EXPECT_TRUE(body.contains("You can close this tab and return to Orvella."));
    EXPECT_EQ(manager->listeningPort(), 0);

    ASSERT_TRUE(waitForTokenRequests(1));
    const LocalHttpServer::Request exchange = accounts.requestsFor(QStringLiteral("/api/token")).first();
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.headers.value("content-type"), "application/x-www-form-urlencoded");
    const auto fields = formFields(exchange.body);
    EXPECT_EQ(fields.value("grant_type"), QStringLiteral("authorization_code"));
    EXPECT_EQ(fields.value("client_id"), kClientID);
    EXPECT_EQ(fields.value("code"), QStringLiteral("the-code"));
    EXPECT_EQ(fields.value("redirect_uri"), QStringLiteral("http://127.0.0.1:%1/orvella-spotify-callback").arg(port));
    EXPECT_EQ(SpotifyAuthManager::codeChallenge(fields.value("code_verifier")), challenge);

    ASSERT_TRUE(waitFor([&] { return manager->isAuthorized(); }));
    TestContext::flushMainQueue();
    EXPECT_EQ(test.secretStore().item(kService, "access_token"), std::optional<QString>("AT-secret-1"));
    EXPECT_EQ(test.secretStore().item(kService, "refresh_token"), std::optional<QString>("RT-secret-1"));
    const auto expiresAt = test.secretStore().item(kService, "expires_at");
    ASSERT_TRUE(expiresAt.has_value());
    EXPECT_NEAR(expiresAt->toDouble(), referenceNow(test) + 3600, 1e-3);
    EXPECT_EQ(QString::number(expiresAt->toDouble(), 'g', QLocale::FloatingPointShortest), *expiresAt);

    // A second browser visit gets a page but exchanges nothing.
    EXPECT_EQ(browse(port, {redirect(QStringLiteral("code=x&state=%1").arg(state()))}), QByteArray("not connected"));

    // The next launch starts connected from the keyring.
    manager.reset();
    auto next = makeManager();
    EXPECT_TRUE(next->isAuthorized());
    std::optional<QString> token;
    next->getValidToken([&](std::optional<QString> value) { token = value; });
    EXPECT_EQ(token, std::optional<QString>("AT-secret-1"));
    EXPECT_EQ(accounts.requestsFor(QStringLiteral("/api/token")).size(), 1);
}

TEST_F(SpotifyAuth, OnlyTheRedirectOfThisSignInEndsIt)
{
    auto manager = makeManager();
    manager->startAuthorization();
    const quint16 port = manager->listeningPort();
    ASSERT_NE(port, 0);
    const QString good = state();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool answered;
    };
    const QList<Case> cases{
        {"wrong state", redirect(QStringLiteral("code=c&state=forged")), true},
        {"no state", redirect(QStringLiteral("code=c")), true},
        {"wrong path", "GET /other?code=c&state=" + good.toUtf8() + " HTTP/1.1\r\n\r\n", true},
        {"other method", "POST /orvella-spotify-callback?code=c&state=" + good.toUtf8() + " HTTP/1.1\r\n\r\n", true},
        {"not UTF-8",
         QByteArray("GET /orvella-spotify-callback?code=\xff\xfe&state=") + good.toUtf8() + " HTTP/1.1\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        const QByteArray reply = browse(port, {c.bytes});
        if (c.answered)
            EXPECT_TRUE(reply.startsWith("HTTP/1.1 404 Not Found\r\n")) << c.name << ": " << reply.toStdString();
        else
            EXPECT_TRUE(reply.isEmpty()) << c.name;
        EXPECT_EQ(manager->listeningPort(), port) << c.name;
    }

    // A port probe that sends nothing is dropped after 5 s; the sign-in waits on.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return probe.state() == QAbstractSocket::ConnectedState; }));
    ASSERT_TRUE(waitFor([&] { return acceptedEnd(*manager, probe) != nullptr; })) << "the 5 s start on accepting";
    test.advance(4.9);
    EXPECT_EQ(probe.state(), QAbstractSocket::ConnectedState);
    test.advance(0.2);
    EXPECT_TRUE(waitFor([&] { return probe.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(manager->listeningPort(), port);
    EXPECT_TRUE(accounts.requests().isEmpty());

    // The user refused: the right state without a code fails the page and
    // ends the sign-in, and no tokens change.
    const QByteArray refused = browse(port, {redirect(QStringLiteral("error=access_denied&state=%1").arg(good))});
    EXPECT_TRUE(refused.contains("<h1>Connection failed</h1>"));
    EXPECT_EQ(manager->listeningPort(), 0);
    EXPECT_FALSE(manager->isAuthorized());
    EXPECT_TRUE(accounts.requests().isEmpty());
}

TEST_F(SpotifyAuth, AWaitingSignInEndsAfterTenMinutesOnDisconnectOrWhenReplaced)
{
    auto manager = makeManager();
    manager->startAuthorization();
    const quint16 first = manager->listeningPort();
    ASSERT_NE(first, 0);
    manager->startAuthorization();
    const quint16 second = manager->listeningPort();
    ASSERT_NE(second, 0);
    EXPECT_EQ(browse(first, {redirect(QStringLiteral("code=c"))}), QByteArray("not connected"));

    test.advance(599);
    EXPECT_EQ(manager->listeningPort(), second);
    test.advance(1.5);
    EXPECT_EQ(manager->listeningPort(), 0);
    EXPECT_EQ(browse(second, {redirect(QStringLiteral("code=c"))}), QByteArray("not connected"));

    manager->startAuthorization();
    ASSERT_NE(manager->listeningPort(), 0);
    manager->disconnect();
    EXPECT_EQ(manager->listeningPort(), 0);
}

TEST_F(SpotifyAuth, AFailedExchangeLogsItsStatusAndStoresNothing)
{
    accounts.setResponse(QStringLiteral("/api/token"),
                         LocalHttpServer::Response{400, "application/json", R"({"error":"invalid_grant"})"});
    auto manager = makeManager();
    manager->startAuthorization();
    browse(manager->listeningPort(), {redirect(QStringLiteral("code=the-code&state=%1").arg(state()))});
    ASSERT_TRUE(waitFor([&] { return systemLog.contains(QStringLiteral("token exchange failed (HTTP 400)")); }));
    EXPECT_FALSE(manager->isAuthorized());
    EXPECT_TRUE(test.secretStore().items.isEmpty());
}

TEST_F(SpotifyAuth, TokensAreRefreshedOnlyWithinAMinuteOfExpiry)
{
    accounts.setResponse(QStringLiteral("/api/token"), "application/json",
                         R"({"access_token":"AT-secret-2","expires_in":3600})");
    storeTokens(QStringLiteral("AT-secret-1"), QStringLiteral("RT-secret-1"), referenceNow(test) + 61);
    auto manager = makeManager();
    std::optional<QString> token;
    manager->getValidToken([&](std::optional<QString> value) { token = value; });
    EXPECT_EQ(token, std::optional<QString>("AT-secret-1"));
    EXPECT_TRUE(accounts.requests().isEmpty());

    test.advance(1);
    token.reset();
    manager->getValidToken([&](std::optional<QString> value) { token = value; });
    ASSERT_TRUE(waitFor([&] { return token.has_value(); }));
    EXPECT_EQ(token, std::optional<QString>("AT-secret-2"));
    const auto fields = formFields(accounts.requestsFor(QStringLiteral("/api/token")).first().body);
    EXPECT_EQ(fields.value("grant_type"), QStringLiteral("refresh_token"));
    EXPECT_EQ(fields.value("refresh_token"), QStringLiteral("RT-secret-1"));
    // A reply without a refresh token keeps the old one.
    TestContext::flushMainQueue();
    EXPECT_EQ(test.secretStore().item(kService, "refresh_token"), std::optional<QString>("RT-secret-1"));
    EXPECT_EQ(test.secretStore().item(kService, "access_token"), std::optional<QString>("AT-secret-2"));
}

TEST_F(SpotifyAuth, OneRefreshServesEveryCallerAndAnErrorKeepsTheStoredTokens)
{
    storeTokens(QStringLiteral("AT-secret-1"), QStringLiteral("RT-secret-1"), std::nullopt);
    accounts.setResponse(QStringLiteral("/api/token"),
                         LocalHttpServer::Response{400, "application/json", R"({"error":"invalid_grant"})"});
    auto manager = makeManager();
    EXPECT_TRUE(manager->isAuthorized()); // a refresh token is enough at launch
    accounts.hold();
    QList<std::optional<QString>> answers;
    for (int i = 0; i < 3; ++i)
        manager->getValidToken([&](std::optional<QString> value) { answers.append(value); });
    ASSERT_TRUE(waitForTokenRequests(1));
    accounts.release();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (QList<std::optional<QString>>{std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(accounts.requestsFor(QStringLiteral("/api/token")).size(), 1);
    EXPECT_EQ(test.secretStore().item(kService, "refresh_token"), std::optional<QString>("RT-secret-1"));
    EXPECT_EQ(test.secretStore().item(kService, "access_token"), std::optional<QString>("AT-secret-1"));
}

TEST_F(SpotifyAuth, NothingWaitsForTheKeyringButTokenRequestsDo)
{
    storeTokens(QStringLiteral("AT-secret-1"), QStringLiteral("RT-secret-1"), referenceNow(test) + 3600);
    test.secretStore().holdReads = true;
    auto manager = makeManager();
    EXPECT_FALSE(manager->isAuthorized());
    std::optional<QString> token;
    manager->getValidToken([&](std::optional<QString> value) { token = value; });
    EXPECT_FALSE(token.has_value());
    test.secretStore().release();
    TestContext::flushMainQueue();
    EXPECT_TRUE(manager->isAuthorized());
    EXPECT_EQ(token, std::optional<QString>("AT-secret-1"));
}

TEST_F(SpotifyAuth, DisconnectForgetsEverything)
{
    storeTokens(QStringLiteral("AT-secret-1"), QStringLiteral("RT-secret-1"), referenceNow(test) + 3600);
    auto manager = makeManager();
    ASSERT_TRUE(manager->isAuthorized());
    manager->disconnect();
    EXPECT_FALSE(manager->isAuthorized());
    TestContext::flushMainQueue();
    EXPECT_TRUE(test.secretStore().items.isEmpty());
    std::optional<std::optional<QString>> token;
    manager->getValidToken([&](std::optional<QString> value) { token = value; });
    ASSERT_TRUE(token.has_value());
    EXPECT_FALSE(token->has_value());
    EXPECT_FALSE(makeManager()->isAuthorized());
}

} // namespace
