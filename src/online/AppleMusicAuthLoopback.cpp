#include "online/AppleMusicAuthLoopback.h"

#include "platform/AppContext.h"
#include "platform/Scheduler.h"
#include "platform/SystemLog.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr qint64 kReadLimit = 8192;
} // namespace

AppleMusicAuthLoopback::AppleMusicAuthLoopback(quint16 firstPort, quint16 lastPort)
    : firstPort_(firstPort)
    , lastPort_(lastPort)
{}

AppleMusicAuthLoopback::~AppleMusicAuthLoopback() { stop(); }

QByteArray AppleMusicAuthLoopback::response(const QString& html)
{
    const QByteArray body = html.toUtf8();
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: ")
        + QByteArray::number(body.size())
        + QByteArrayLiteral("\r\n"
                            "Cache-Control: no-store\r\n"
                            "Connection: close\r\n"
                            "\r\n")
        + body;
}

std::optional<quint16> AppleMusicAuthLoopback::start(const QString& html)
{
    html_ = html;
    stop();
    for (quint32 port = firstPort_; port <= lastPort_; ++port) {
        auto* server = new QTcpServer(this);
        if (!server->listen(QHostAddress::LocalHost, quint16(port))) {
            delete server;
            continue;
        }
        listener_ = server;
        connect(server, &QTcpServer::newConnection, this, [this, server] {
            while (QTcpSocket* connection = server->nextPendingConnection())
                handle(connection);
        });
        connect(server, &QTcpServer::acceptError, this, [server](QAbstractSocket::SocketError) {
            qCWarning(onlineLog).noquote() << QStringLiteral("[Orvella] AM loopback failed: ") + server->errorString();
        });
        return quint16(port);
    }
    return std::nullopt;
}

void AppleMusicAuthLoopback::stop()
{
    if (listener_) {
        listener_->close();
        delete listener_;
        listener_ = nullptr;
    }
    const auto open = std::move(connections_);
    connections_.clear();
    for (const QPointer<QTcpSocket>& connection : open) {
        if (connection) {
            connection->disconnect(this);
            connection->abort();
            connection->deleteLater();
        }
    }
}

bool AppleMusicAuthLoopback::isListening() const { return listener_ && listener_->isListening(); }

void AppleMusicAuthLoopback::handle(QTcpSocket* connection)
{
    connection->setParent(this);
    connection->setReadBufferSize(kReadLimit);
    connections_.append(connection);
    QPointer<QTcpSocket> weak(connection);
    // Whatever arrives first, the reply is the same; the bytes are not read.
    connect(connection, &QTcpSocket::readyRead, this, [this, weak] {
        if (weak)
            answer(weak);
    });
    connect(connection, &QTcpSocket::disconnected, this, [this, weak] {
        if (weak)
            forget(weak);
    });
    AppContext::current().scheduler().after(kConnectionSeconds, connection, [this, weak] {
        if (weak) {
            weak->abort();
            forget(weak);
        }
    });
    if (connection->bytesAvailable() > 0)
        answer(connection);
}

void AppleMusicAuthLoopback::answer(QTcpSocket* connection)
{
    if (connection->property("answered").toBool())
        return;
    connection->setProperty("answered", true);
    connection->readAll();
    connection->write(response(html_));
    // Flushes the reply, then closes.
    connection->disconnectFromHost();
}

void AppleMusicAuthLoopback::forget(QTcpSocket* connection)
{
    connections_.removeAll(QPointer<QTcpSocket>(connection));
    connection->disconnect(this);
    connection->deleteLater();
}
