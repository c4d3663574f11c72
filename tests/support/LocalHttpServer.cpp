#include "support/LocalHttpServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Lives on the server's thread; owns the listening socket and the connections.
class LocalHttpListener : public QObject {
public:
    explicit LocalHttpListener(LocalHttpServer& owner)
        : owner_(owner)
    {}

    quint16 listen()
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                serve(socket);
        });
        return server_->serverPort();
    }

    void setHeld(bool held)
    {
        held_ = held;
        if (held_)
            return;
        const auto pending = std::move(pending_);
        pending_.clear();
        for (const auto& [socket, request, response] : pending)
            if (socket)
                answer(socket, request, response);
    }

    int trickle(int bytes)
    {
        int open = 0;
        for (auto it = trickling_.begin(); it != trickling_.end();) {
            if (!it->socket) {
                it = trickling_.erase(it);
                continue;
            }
            it->socket->write(it->rest.left(bytes));
            it->rest.remove(0, bytes);
            it->socket->flush();
            if (it->rest.isEmpty()) {
                it->socket->disconnectFromHost();
                it = trickling_.erase(it);
                continue;
            }
            ++open;
            ++it;
        }
        return open;
    }

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            LocalHttpServer::Request request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            owner_.record(request);
            const LocalHttpServer::Response response = owner_.responseFor(request);
            if (held_)
                pending_.append({QPointer<QTcpSocket>(socket), request, response});
            else
                answer(socket, request, response);
        });
    }

    void answer(QTcpSocket* socket, const LocalHttpServer::Request& request, const LocalHttpServer::Response& response)
    {
        if (response.closeWithoutReply) {
            socket->disconnectFromHost();
            return;
        }
        QByteArray reply =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        reply += "Content-Type: " + response.contentType + "\r\n";
        for (const auto& [name, value] : response.headers)
            reply += name + ": " + value + "\r\n";
        if (!response.omitContentLength)
            reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        const QByteArray body = request.method == "HEAD" ? QByteArray() : response.body;
        if (response.trickle && !body.isEmpty()) {
            socket->write(reply);
            socket->flush();
            trickling_.append({QPointer<QTcpSocket>(socket), body});
            return;
        }
        socket->write(reply + body);
        socket->disconnectFromHost();
    }

    struct Trickling {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };
    QList<Trickling> trickling_;

    bool held_ = false;
    struct Pending {
        QPointer<QTcpSocket> socket;
        LocalHttpServer::Request request;
        LocalHttpServer::Response response;
    };
    QList<Pending> pending_;
    LocalHttpServer& owner_;
    QTcpServer* server_ = nullptr;
};

QString LocalHttpServer::Request::path() const
{
    const qsizetype query = target.indexOf('?');
    return QString::fromUtf8(query < 0 ? target : target.left(query));
}

QList<QPair<QString, QString>> LocalHttpServer::Request::rawQueryItems() const
{
    QList<QPair<QString, QString>> items;
    const qsizetype query = target.indexOf('?');
    if (query < 0)
        return items;
    for (const QByteArray& item : target.mid(query + 1).split('&')) {
        const qsizetype equals = item.indexOf('=');
        items.append({QString::fromUtf8(equals < 0 ? item : item.left(equals)),
                      QString::fromUtf8(equals < 0 ? QByteArray() : item.mid(equals + 1))});
    }
    return items;
}

LocalHttpServer::LocalHttpServer()
    : thread_(std::make_unique<QThread>())
{
    thread_->setObjectName(QStringLiteral("LocalHttpServer"));
    thread_->start();
    listener_ = new LocalHttpListener(*this);
    listener_->moveToThread(thread_.get());
    QMetaObject::invokeMethod(
        listener_, [this] { port_ = listener_->listen(); }, Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    QMetaObject::invokeMethod(
        listener_, [this] { delete listener_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

void LocalHttpServer::setResponse(const QString& target, const Response& response)
{
    std::lock_guard lock(mutex_);
    responses_.insert(target, response);
}

void LocalHttpServer::setResponse(const QString& target, const QByteArray& contentType, const QByteArray& body)
{
    setResponse(target, Response{200, contentType, body});
}

LocalHttpServer::Response LocalHttpServer::responseFor(const Request& request) const
{
    std::lock_guard lock(mutex_);
    const auto whole = responses_.constFind(QString::fromUtf8(request.target));
    if (whole != responses_.constEnd())
        return *whole;
    return responses_.value(request.path(), Response{404, "text/plain", "not found"});
}

void LocalHttpServer::hold()
{
    QMetaObject::invokeMethod(
        listener_, [this] { listener_->setHeld(true); }, Qt::BlockingQueuedConnection);
}

void LocalHttpServer::release()
{
    QMetaObject::invokeMethod(
        listener_, [this] { listener_->setHeld(false); }, Qt::BlockingQueuedConnection);
}

int LocalHttpServer::trickle(int bytes)
{
    int open = 0;
    QMetaObject::invokeMethod(
        listener_, [this, bytes, &open] { open = listener_->trickle(bytes); }, Qt::BlockingQueuedConnection);
    return open;
}

void LocalHttpServer::record(const Request& request)
{
    std::lock_guard lock(mutex_);
    requests_.append(request);
}

QList<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

QList<LocalHttpServer::Request> LocalHttpServer::requestsFor(const QString& path) const
{
    QList<Request> matching;
    for (const Request& request : requests())
        if (request.path() == path)
            matching.append(request);
    return matching;
}

void LocalHttpServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}
