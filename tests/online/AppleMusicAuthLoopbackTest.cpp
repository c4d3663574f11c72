#include "online/AppleMusicAuthLoopback.h"
#include "online/FreePorts.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString kPage = QStringLiteral("<p>é✓</p>");

// Sends the bytes (nothing when empty) and collects everything until the
// server closes.
QByteArray exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return "no connection";
    if (!request.isEmpty())
        socket.write(request);
    QByteArray reply;
    waitFor([&] {
        reply += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    return reply + socket.readAll();
}

struct AppleMusicAuthLoopbackTest : ::testing::Test {
    TestContext test;
    quint16 first = 0;

    void SetUp() override
    {
        const auto run = freePortRun(3);
        ASSERT_TRUE(run);
        first = *run;
    }
};

TEST_F(AppleMusicAuthLoopbackTest, EveryRequestGetsTheSamePageWithItsByteLength)
{
    AppleMusicAuthLoopback server(first, quint16(first + 2));
    const auto port = server.start(kPage);
    ASSERT_EQ(port, first);
    const QByteArray expected = "HTTP/1.1 200 OK\r\n"
                                "Content-Type: text/html; charset=utf-8\r\n"
                                "Content-Length: 12\r\n"
                                "Cache-Control: no-store\r\n"
                                "Connection: close\r\n"
                                "\r\n"
                                "<p>\xc3\xa9\xe2\x9c\x93</p>";
    EXPECT_EQ(AppleMusicAuthLoopback::response(kPage), expected);
    for (const QByteArray& request : {
             QByteArray("GET /musickit-auth.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
             QByteArray("POST /elsewhere?x=1 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"),
             QByteArray("GET /../../../etc/passwd HTTP/1.0\r\n\r\n"),
             QByteArray("\x00\xff garbage without a line end", 27),
             QByteArray(20000, 'A'),
         })
        EXPECT_EQ(exchange(*port, request), expected) << request.left(40).toStdString();
    EXPECT_TRUE(waitFor([&] { return server.connectionCount() == 0; })) << "answered connections are let go";
}

TEST_F(AppleMusicAuthLoopbackTest, TakenPortsAreSkippedInOrder)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, first));
    AppleMusicAuthLoopback server(first, quint16(first + 2));
    EXPECT_EQ(server.start(kPage), quint16(first + 1));

    QTcpServer alsoTaken;
    ASSERT_TRUE(alsoTaken.listen(QHostAddress::LocalHost, quint16(first + 2)));
    AppleMusicAuthLoopback none(first, quint16(first + 2));
    EXPECT_FALSE(none.start(kPage)) << "every port of the range is held";
    EXPECT_FALSE(none.isListening());

    server.stop();
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(none.start(kPage), quint16(first + 1)) << "a stopped server frees its port";
}

TEST_F(AppleMusicAuthLoopbackTest, SilentConnectionIsDroppedAfterFiveSeconds)
{
    AppleMusicAuthLoopback server(first, first);
    ASSERT_TRUE(server.start(kPage));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, first);
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 1; }));
    test.advance(4.9);
    EXPECT_EQ(server.connectionCount(), 1);
    test.advance(0.2);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(socket.readAll().isEmpty());
}

TEST_F(AppleMusicAuthLoopbackTest, StopEndsOpenConnections)
{
    AppleMusicAuthLoopback server(first, first);
    ASSERT_TRUE(server.start(kPage));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, first);
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 1; }));
    server.stop();
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
}

// Holds a CTest resource lock: the only test on the program's own ports.
TEST(AppleMusicAuthLoopbackProgramPorts, ListensOnTheFirstFreePortFrom7423)
{
    TestContext test;
    AppleMusicAuthLoopback server;
    const auto port = server.start(kPage);
    if (!port)
        GTEST_SKIP() << "ports 7423-7428 are all held by something else on this machine";
    EXPECT_GE(*port, 7423);
    EXPECT_LE(*port, 7428);
    EXPECT_EQ(exchange(*port, "GET / HTTP/1.1\r\n\r\n"), AppleMusicAuthLoopback::response(kPage));
}

} // namespace
