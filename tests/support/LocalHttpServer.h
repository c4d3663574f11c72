#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

class QThread;
class LocalHttpListener;

// A tiny HTTP/1.1 server on 127.0.0.1, port chosen by the system, for tests of
// code that makes web requests. It runs on its own thread, so a test may block
// the GUI thread (draining a worker queue) while requests are answered. Each
// connection carries one request and is closed after the reply.
class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        // Sends the head at once and the body only as trickle() says.
        bool trickle = false;
        // Leaves out Content-Length; the body then ends when the connection closes.
        bool omitContentLength = false;
        // Extra reply headers.
        QList<QPair<QByteArray, QByteArray>> headers = {};
        // Reads the request, then closes the connection without a word.
        bool closeWithoutReply = false;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query exactly as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        QString path() const;
        // The raw (still percent-encoded) value of a query item, in the order sent.
        QList<QPair<QString, QString>> rawQueryItems() const;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool isListening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path = QString()) const;

    // Replies for a request target: first the whole target (path and query)
    // is looked up, then the path alone; anything else gets 404.
    void setResponse(const QString& target, const Response& response);
    void setResponse(const QString& target, const QByteArray& contentType, const QByteArray& body);

    // While held, requests are recorded and their replies chosen at once, but
    // sent only on release.
    void hold();
    void release();

    // Sends the next `bytes` of every trickling body; returns how many
    // connections are still trickling. The connection closes after the last byte.
    int trickle(int bytes = 1);

    QList<Request> requests() const;
    QList<Request> requestsFor(const QString& path) const;
    void clearRequests();

private:
    friend class LocalHttpListener;
    Response responseFor(const Request& request) const;
    void record(const Request& request);

    mutable std::mutex mutex_;
    QHash<QString, Response> responses_;
    QList<Request> requests_;
    quint16 port_ = 0;
    std::unique_ptr<QThread> thread_;
    LocalHttpListener* listener_ = nullptr;
};
