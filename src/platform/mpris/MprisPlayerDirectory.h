#pragma once

#include "platform/PlayerApp.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The two players of the program, "Spotify" and "Music", among the MPRIS
// players on the session bus, and the web browsers' own players:
// - Spotify is org.mpris.MediaPlayer2.spotify (or the first of its
//   .instance<pid> names);
// - Music is chosen among the other players that are not web browsers (their
//   sound is followed as system audio), not proxies that mirror other
//   players, and whose Identity is not Spotify: the one that most recently
//   started playing (players already playing when we first see them count in
//   bus-name order); while none plays the last one chosen stays; when it
//   quits, the one that most recently played, else the first in name order.
// A player counts from the moment its name has an owner and its Identity and
// play state have been read (or could not be). Runs on the GUI thread.
using MprisRole = PlayerApp;

class MprisPlayerDirectory : public QObject {
    Q_OBJECT
public:
    struct Player {
        QString busName;
        QString owner; // the unique name of the connection that owns busName
    };
    struct BrowserPlayer {
        QString busName;
        QString owner;
        qint64 pid = 0; // of the owning connection; 0 when unknown
    };

    // First part of the name after org.mpris.MediaPlayer2.
    static const QStringList& browserNames();
    static const QStringList& proxyNames();

    static QString bundleId(MprisRole role);
    static std::optional<MprisRole> roleForBundleId(const QString& bundleId);
    // "Music" or "Spotify", as the player scripts address them.
    static QString appName(MprisRole role);

    explicit MprisPlayerDirectory(const QDBusConnection& bus);

    QDBusConnection bus() const { return bus_; }
    std::optional<Player> player(MprisRole role) const;
    // The browsers' players, the one that most recently played first.
    QList<BrowserPlayer> browserPlayers() const;
    // Every player we follow has had its Identity, play state and process read.
    bool isSettled() const;
    // While a play-state signal is handled (and playerChanged may be
    // emitted for it): the connection that sent it; otherwise empty.
    const QString& changeSender() const { return changeSender_; }

Q_SIGNALS:
    // The player standing for role changed hands; either owner may be empty.
    void playerChanged(MprisRole role, const QString& previousOwner, const QString& owner);

private Q_SLOTS:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    enum class Kind { spotify, candidate, browser, other };
    struct Entry {
        QString owner;
        Kind kind = Kind::other;
        bool identityKnown = true;
        bool identityIsSpotify = false;
        bool statusKnown = true;
        bool pidKnown = true;
        // Present when the program first looked at the bus.
        bool seenAtStart = false;
        bool playing = false;
        // Orders of events: when it last started playing (0 for one found
        // playing at start) and when it last stopped; -1 for never.
        qint64 startedAt = -1;
        qint64 stoppedAt = -1;
        qint64 pid = 0;

        bool decided() const { return identityKnown && statusKnown && pidKnown; }
        // Larger is more recent; a playing player beats every stopped one.
        qint64 recency() const;
    };

    static Kind kindOf(const QString& name);
    static bool isListenedTo(Kind kind);
    void listen(const QString& owner);
    void unlisten(const QString& owner);
    // The PlaybackStatus among the changed properties, reading nothing else;
    // carried says whether it was among them.
    static std::optional<QString> changedStatus(const QVariant& changed, bool* carried);
    void setOwner(const QString& name, const QString& owner, bool atStart);
    void lookUpIdentity(const QString& name, const QString& owner);
    void lookUpStatus(const QString& name, const QString& owner);
    void lookUpPid(const QString& name, const QString& owner);
    // Runs done on the entry while name still belongs to owner.
    template <typename Done>
    void whenAnswered(const QDBusMessage& request, const QString& name, const QString& owner, Done done);
    void applyStatus(Entry& entry, const std::optional<QString>& status);
    void remap();
    static bool isSpotifyName(const QString& name);

    QDBusConnection bus_;
    std::map<QString, Entry> names_; // in bus-name order
    std::map<QString, int> listening_; // owners listened to, by how many of their names
    QString changeSender_;
    qint64 events_ = 0;
    std::optional<Player> music_;
    std::optional<Player> spotify_;
};
