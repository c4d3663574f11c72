#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QTcpServer;
class QTcpSocket;

// The sign-in page server: a listener on 127.0.0.1 that answers every request,
// whatever its method, path or bytes, with the one page, and closes. Never
// maps a path to a file. GUI thread only.
class AppleMusicAuthLoopback : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kFirstPort = 7423;
    static constexpr quint16 kLastPort = 7428;
    // A connection that has not been answered by then is dropped.
    static constexpr double kConnectionSeconds = 5;

    // The ports are tried in order from first to last.
    explicit AppleMusicAuthLoopback(quint16 firstPort = kFirstPort, quint16 lastPort = kLastPort);
    ~AppleMusicAuthLoopback() override;

    // The port in use, or none when no port of the range could be taken.
    std::optional<quint16> start(const QString& html);
    // Ends the listener and every open connection; the page stays.
    void stop();

    bool isListening() const;
    // Connections still open.
    qsizetype connectionCount() const { return connections_.size(); }

    // The whole reply for a page.
    static QByteArray response(const QString& html);

private:
    void handle(QTcpSocket* connection);
    void answer(QTcpSocket* connection);
    void forget(QTcpSocket* connection);

    QTcpServer* listener_ = nullptr;
    QString html_;
    QList<QPointer<QTcpSocket>> connections_;
    quint16 firstPort_;
    quint16 lastPort_;
};
