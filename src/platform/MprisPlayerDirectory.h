#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The two players of the program, "Spotify" and "Music", among the MPRIS
// players on the session bus:
// - Spotify is org.mpris.MediaPlayer2.spotify (or the first of its
//   .instance<pid> names);
// - Music is the first other player in bus-name order that is not a web
//   browser (their sound is followed as system audio), not a proxy that
//   mirrors other players, and whose Identity is not Spotify.
// A player counts from the moment its name has an owner and, for Music, its
// Identity has been read (or could not be). Runs on the GUI thread.
enum class MprisRole { music, spotify };

class MprisPlayerDirectory : public QObject {
    Q_OBJECT
public:
    struct Player {
        QString busName;
        QString owner; // the unique name of the connection that owns busName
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
    // Every player that may be Music has had its Identity read.
    bool isSettled() const;

Q_SIGNALS:
    // The player standing for role changed hands; either owner may be empty.
    void playerChanged(MprisRole role, const QString& previousOwner, const QString& owner);

private Q_SLOTS:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Entry {
        QString owner;
        bool identityKnown = false;
        bool identityIsSpotify = false;
    };

    void setOwner(const QString& name, const QString& owner);
    void lookUpIdentity(const QString& name, const QString& owner);
    void remap();
    static bool isSpotifyName(const QString& name);
    static bool mayBeMusic(const QString& name);

    QDBusConnection bus_;
    std::map<QString, Entry> names_; // in bus-name order
    std::optional<Player> music_;
    std::optional<Player> spotify_;
};
