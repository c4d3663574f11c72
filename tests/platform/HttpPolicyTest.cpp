#include "platform/HttpPolicy.h"
#include "support/LocalHttpServer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Error = HttpPolicy::Error;

TEST(HttpPolicyAddresses, OnlyHttpsOrLoopbackBasesAreAllowed)
{
    struct Case {
        const char* address;
        bool webAddress;
        bool allowedBase;
    };
    const Case cases[] = {
        {"https://lrclib.net", true, true},
        {"https://example.com:8443/api", true, true},
        {"http://lrclib.net", true, false},
        {"http://127.0.0.1:8080", true, true},
        {"http://[::1]:8080/x", true, true},
        {"http://localhost/x", true, true},
        {"http://LOCALHOST/x", true, true},
        {"http://127.0.0.2/x", true, false},
        {"http://localhost.example.com/x", true, false},
        {"http://10.0.0.1/x", true, false},
        {"ftp://127.0.0.1/x", false, false},
        {"file:///tmp/x", false, false},
        {"https:///path-only", false, false},
        {"not a url", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(HttpPolicy::isWebAddress(url), c.webAddress);
        EXPECT_EQ(HttpPolicy::isAllowedBase(url), c.allowedBase);
    }
}

TEST(HttpPolicyAddresses, UserAgentNamesTheVersionAndNoAddressWhileNoneIsSet)
{
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.1"));
    EXPECT_EQ(HttpPolicy::userAgent(), QStringLiteral("Orvella/2.3.1"));
    QCoreApplication::setApplicationVersion(previous);
}

// Keeps the replies it makes, so that a test can see what has reached the
// client before the policy reports.
class WatchedNetwork : public QNetworkAccessManager {
public:
    QList<QPointer<QNetworkReply>> replies;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        replies.append(reply);
        return reply;
    }
};

struct HttpPolicyTest : ::testing::Test {
    TestContext test;
    LocalHttpServer server;
    WatchedNetwork network;
    QObject context;
    std::optional<HttpPolicy::Result> result;
    int reports = 0;

    void SetUp() override { ORVELLA_REQUIRE_SERVER(server.isListening(), QStringLiteral("no loopback listener")); }

    QPointer<HttpPolicy::Call> send(HttpPolicy::Request request)
    {
        return HttpPolicy::send(network, request, &context, [this](const HttpPolicy::Result& answer) {
            result = answer;
            ++reports;
        });
    }

    HttpPolicy::Request get(const QString& path, double deadline = 10, qint64 cap = 1000)
    {
        HttpPolicy::Request request;
        request.url = server.url(path);
        request.deadlineSeconds = deadline;
        request.maxBodyBytes = cap;
        return request;
    }

    bool waitForReport()
    {
        return waitFor([this] { return result.has_value(); });
    }
    bool waitForRequest()
    {
        return waitFor([this] { return !server.requests().isEmpty(); });
    }
};

TEST_F(HttpPolicyTest, AnAnswerCarriesStatusHeadersAndBodyAndTheRequestCarriesTheUserAgent)
{
    server.setResponse(QStringLiteral("/ok"), "text/plain", "hello");
    server.setResponse(QStringLiteral("/gone"), LocalHttpServer::Response{500, "text/plain", "oops"});

    send(get(QStringLiteral("/ok")));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::None);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "hello");
    EXPECT_EQ(result->header("content-type"), "text/plain");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("user-agent"), HttpPolicy::userAgent().toUtf8());

    // An error status is still an answer.
    result.reset();
    send(get(QStringLiteral("/gone")));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::None);
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(result->body, "oops");
    EXPECT_EQ(reports, 2);
}

TEST_F(HttpPolicyTest, PostSendsItsBodyAndHeaders)
{
    server.setResponse(QStringLiteral("/ping"), "text/plain", "");
    HttpPolicy::Request request = get(QStringLiteral("/ping"));
    request.method = "POST";
    request.body = R"({"a":"b"})";
    request.headers = {{"Content-Type", "application/json"}};
    send(request);
    ASSERT_TRUE(waitForReport());
    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpServer::Request sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, R"({"a":"b"})");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
}

TEST_F(HttpPolicyTest, ARefusedBaseSendsNothingAndReportsOnceLater)
{
    HttpPolicy::Request request;
    request.url = QUrl(QStringLiteral("http://example.invalid/x"));
    send(request);
    EXPECT_FALSE(result) << "the report never comes from inside send()";
    TestContext::flushMainQueue();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::RefusedBase);
    EXPECT_EQ(reports, 1);

    result.reset();
    request.url = QUrl(QStringLiteral("file:///etc/hostname"));
    request.target = HttpPolicy::Target::WebAddress;
    send(request);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::RefusedBase);
}

TEST_F(HttpPolicyTest, ATricklingReplyIsAbortedAtTheTotalDeadlineAndNotBefore)
{
    LocalHttpServer::Response slow{200, "text/plain", QByteArray(100, 'x')};
    slow.trickle = true;
    server.setResponse(QStringLiteral("/slow"), slow);

    send(get(QStringLiteral("/slow"), 4));
    ASSERT_TRUE(waitForRequest());
    ASSERT_EQ(network.replies.size(), 1);
    const QPointer<QNetworkReply> reply = network.replies.first();
    // A byte every 1.5 s keeps an inactivity limit happy for ever. Each one
    // is looked at on arrival, so it is in before the clock moves again.
    for (int step = 0; step < 2; ++step) {
        test.clock().advance(1.5);
        EXPECT_EQ(server.trickle(), 1);
        ASSERT_TRUE(waitFor([&] { return result || !reply || reply->bytesAvailable() == step + 1; }));
        EXPECT_FALSE(result) << "still within the 4 s, after " << (step + 1) * 1.5 << " s";
    }

    test.clock().advance(1.5);
    server.trickle();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::TimedOut);
    EXPECT_TRUE(result->body.isEmpty());
    EXPECT_EQ(reports, 1);
}

TEST_F(HttpPolicyTest, AQuietReplyIsAbortedOnceTheClockPassesTheDeadline)
{
    server.hold();
    server.setResponse(QStringLiteral("/held"), "text/plain", "late");
    send(get(QStringLiteral("/held"), 10));
    ASSERT_TRUE(waitForRequest());
    test.clock().advance(10);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::TimedOut);
    server.release();
}

TEST_F(HttpPolicyTest, BodiesOverTheCapAreDropped)
{
    LocalHttpServer::Response unannounced{200, "text/plain", QByteArray(1001, 'x')};
    unannounced.omitContentLength = true;
    server.setResponse(QStringLiteral("/unannounced"), unannounced);
    server.setResponse(QStringLiteral("/exact"), "text/plain", QByteArray(1000, 'x'));

    send(get(QStringLiteral("/unannounced")));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::TooLarge);
    EXPECT_TRUE(result->body.isEmpty());

    result.reset();
    send(get(QStringLiteral("/exact")));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::None);
    EXPECT_EQ(result->body.size(), 1000);
}

TEST_F(HttpPolicyTest, ADeclaredLengthOverTheCapIsRefusedBeforeTheBodyArrives)
{
    LocalHttpServer::Response huge{200, "application/octet-stream", QByteArray(5000, 'x')};
    huge.trickle = true; // the head says 5000 bytes; not one of them is sent
    server.setResponse(QStringLiteral("/huge"), huge);
    send(get(QStringLiteral("/huge")));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::TooLarge);
}

TEST_F(HttpPolicyTest, ContextGoingAwayOrCancelStopsTheRequestWithoutAReport)
{
    server.hold();
    server.setResponse(QStringLiteral("/held"), "text/plain", "late");
    {
        QObject shortLived;
        HttpPolicy::send(network, get(QStringLiteral("/held")), &shortLived,
                         [this](const HttpPolicy::Result&) { ++reports; });
        ASSERT_TRUE(waitForRequest());
    }
    QPointer<HttpPolicy::Call> call = send(get(QStringLiteral("/held")));
    ASSERT_TRUE(waitFor([this] { return server.requests().size() == 2; }));
    call->cancel();
    server.release();
    // The released answers go out before the server reads a later request,
    // so once that one is answered they would have been reported.
    server.setResponse(QStringLiteral("/later"), "text/plain", "after");
    bool later = false;
    HttpPolicy::send(network, get(QStringLiteral("/later")), &context,
                     [&](const HttpPolicy::Result&) { later = true; });
    ASSERT_TRUE(waitFor([&] { return later; }));
    TestContext::flushMainQueue();
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(call.isNull());
}

TEST_F(HttpPolicyTest, WaitingOnAWorkerThreadHonoursTheDeadlineAndTheStopFlag)
{
    LocalHttpServer::Response slow{200, "text/plain", QByteArray(10, 'x')};
    slow.trickle = true;
    server.setResponse(QStringLiteral("/slow"), slow);
    server.setResponse(QStringLiteral("/ok"), "text/plain", "fine");

    auto runOnWorker = [](std::function<HttpPolicy::Result()> work) {
        std::optional<HttpPolicy::Result> answer;
        std::thread worker([&] { answer = work(); });
        waitFor([&] { return answer.has_value(); });
        worker.join();
        return *answer;
    };
    auto clock = test.context().clockHandle();

    EXPECT_EQ(runOnWorker([&] { return HttpPolicy::sendAndWait(get(QStringLiteral("/ok")), clock); }).body, "fine");

    std::thread advancer([&] {
        waitFor([&] { return !server.requestsFor(QStringLiteral("/slow")).isEmpty(); });
        test.clock().advance(11);
        server.trickle();
    });
    const HttpPolicy::Result late =
        runOnWorker([&] { return HttpPolicy::sendAndWait(get(QStringLiteral("/slow")), clock); });
    advancer.join();
    EXPECT_EQ(late.error, Error::TimedOut);

    std::atomic<bool> stop = false;
    server.clearRequests();
    std::thread stopper([&] {
        waitFor([&] { return !server.requestsFor(QStringLiteral("/slow")).isEmpty(); });
        stop = true;
    });
    const HttpPolicy::Result stopped =
        runOnWorker([&] { return HttpPolicy::sendAndWait(get(QStringLiteral("/slow"), 1000), clock, &stop); });
    stopper.join();
    EXPECT_EQ(stopped.error, Error::Transport);
}

// Over TLS: answers "/secure" itself and redirects every other request to
// the given address.
class RedirectingTlsServer {
public:
    explicit RedirectingTlsServer(const QUrl& location)
        : location_(location)
    {
        QFile certFile(QStringLiteral(ORVELLA_TEST_DATA "/tls/loopback.crt"));
        QFile keyFile(QStringLiteral(ORVELLA_TEST_DATA "/tls/loopback.key"));
        if (!QSslSocket::supportsSsl() || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certFile.readAll()));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer_ += socket->readAll();
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    if (buffer_.startsWith("GET /secure "))
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure");
                    else
                        socket->write("HTTP/1.1 302 Found\r\nLocation: " + location_.toEncoded()
                                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    buffer_.clear();
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return server_.isListening(); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

private:
    QUrl location_;
    QByteArray buffer_;
    QSslServer server_;
};

TEST_F(HttpPolicyTest, ARedirectFromHttpsToHttpIsNotFollowed)
{
    server.setResponse(QStringLiteral("/plain"), "text/plain", "downgraded");
    RedirectingTlsServer tls(server.url(QStringLiteral("/plain")));
    RedirectingTlsServer secure(tls.url(QStringLiteral("/secure")));
    ORVELLA_REQUIRE_SERVER(tls.isListening(), QStringLiteral("no TLS backend or test certificate"));
    // Trust the test's own certificate for this manager only.
    QObject::connect(&network, &QNetworkAccessManager::sslErrors, &network,
                     [](QNetworkReply* reply, const QList<QSslError>&) { reply->ignoreSslErrors(); });

    HttpPolicy::Request request;
    request.url = secure.url(QStringLiteral("/start"));
    send(request);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::None) << "a redirect that stays on https is followed";
    EXPECT_EQ(result->body, "secure");

    result.reset();
    request.url = tls.url(QStringLiteral("/start"));
    send(request);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(result->error, Error::Transport);
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/plain")).isEmpty());
}

} // namespace
