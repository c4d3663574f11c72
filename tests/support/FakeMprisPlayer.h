#pragma once

#include "support/DbusSession.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// An MPRIS player on a private bus, on its own connection, answering on a
// thread of its own so that blocking calls from the GUI thread get their
// answers. Every setter is safe from the test thread and, like a real
// player, announces what it changed with PropertiesChanged.
class FakeMprisPlayer {
public:
    struct Track {
        QString id; // object path
        QString title;
        QStringList artists;
        QString album;
        qint64 lengthUs = 0;
        QString artUrl;
    };

    FakeMprisPlayer(const QString& busAddress, const QString& busName, const QString& identity);
    ~FakeMprisPlayer();
    FakeMprisPlayer(const FakeMprisPlayer&) = delete;
    FakeMprisPlayer& operator=(const FakeMprisPlayer&) = delete;

    bool isRegistered() const { return registered_; }
    QString busName() const { return busName_; }
    QString uniqueName() const;

    void setTrack(const Track& track);
    // Metadata sent as given (wrong types, missing keys); the track is kept
    // for the track list.
    void setRawMetadata(const QVariantMap& metadata);
    void setStatus(const QString& status);
    void setPositionUs(qint64 us);
    // Position is always reported as 0, whatever happens.
    void setPositionStuck(bool stuck);
    // Leaves Position out of the properties altogether.
    void setPositionMissing(bool missing);
    void setRate(double rate);
    void setCapability(const QString& name, bool can);
    // Offers org.mpris.MediaPlayer2.TrackList with these tracks.
    void setTrackList(const QList<Track>& tracks);
    // Takes calls and never answers.
    void setHung(bool hung);
    // Gives up the bus name, as a quitting player does.
    void quit();
    // Drops off the bus at once, unanswered calls and all. Safe from any thread.
    void vanish();
    // Waits until a call has been taken and left unanswered (while hung).
    bool waitForUnansweredCall(std::chrono::milliseconds deadline);

    // Methods called on the player, with their arguments ("SetPosition /t/1 42000000").
    QStringList calls() const;
    QString status() const;
    qint64 positionUs() const;
    QString currentTrackId() const;

    // A PropertiesChanged with these changes for the player interface, sent
    // by a connection other than the player's own.
    void sendImpersonatedChange(const QVariantMap& changed);
    // The same, from the player's own connection.
    void sendChange(const QVariantMap& changed);

    static QVariantMap metadataOf(const Track& track);

private:
    class Object;
    friend class Object;

    bool handle(const QDBusMessage& message, const QDBusConnection& connection);
    QVariantMap propertiesLocked(const QString& interface) const;
    QVariantMap currentMetadataLocked() const;
    void announce(const QStringList& properties);
    void sendFrom(QDBusConnection connection, const QVariantMap& changed);

    QString address_;
    QString busName_;
    QString connectionName_;
    QString impostorName_;
    std::atomic<bool> registered_{false};
    QThread thread_; // where the player answers, away from the GUI thread
    std::unique_ptr<Object> object_;

    mutable std::mutex mutex_;
    QString identity_;
    Track track_;
    std::optional<QVariantMap> rawMetadata_;
    QString status_ = QStringLiteral("Stopped");
    qint64 positionUs_ = 0;
    bool positionStuck_ = false;
    bool positionMissing_ = false;
    double rate_ = 1.0;
    QVariantMap capabilities_;
    std::optional<QList<Track>> trackList_;
    bool hung_ = false;
    int unanswered_ = 0;
    std::condition_variable unansweredChanged_;
    QStringList calls_;
};

// A private session bus and the program's own connection to it.
class MprisTestBus {
public:
    MprisTestBus();
    ~MprisTestBus();
    MprisTestBus(const MprisTestBus&) = delete;
    MprisTestBus& operator=(const MprisTestBus&) = delete;

    bool isRunning() const { return session_.isRunning() && connection().isConnected(); }
    QString failure() const { return session_.failure(); }
    QString address() const { return session_.address(); }
    QDBusConnection connection() const { return QDBusConnection(name_); }

private:
    DbusSession session_;
    QString name_;
};
