#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The MPRIS names, the player's properties as we read them, and blocking
// calls that share one time limit. Values of the wrong D-Bus type count as
// missing; numbers that are not finite count as missing.
namespace Mpris {

inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kTrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
inline const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The track id a player gives when it has no track.
inline const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

std::optional<QString> textOf(const QVariant& value);
// Several artists are joined by ", ".
std::optional<QString> namesOf(const QVariant& value);
std::optional<qint64> integerOf(const QVariant& value);
std::optional<double> realOf(const QVariant& value);
bool flagOf(const QVariant& value);
std::optional<QString> objectPathOf(const QVariant& value);
// An a{sv} argument (properties, metadata) as a map; empty for any other type.
QVariantMap mapOf(const QVariant& value);
QList<QVariantMap> mapListOf(const QVariant& value);
QStringList objectPathListOf(const QVariant& value);

// Blocking call to one bus peer within what is left of the deadline. Nothing
// for an error reply, a peer that is gone, or time that ran out.
struct CallResult {
    std::optional<QDBusMessage> reply;
    bool timedOut = false;
};
CallResult call(const QDBusConnection& bus, const QString& peer, const QString& interface, const QString& method,
                const QVariantList& arguments, const QDeadlineTimer& deadline);

} // namespace Mpris

struct MprisTrack {
    QString trackId;
    QString title;
    QString artist;
    QString album;
    QString artUrl;
    std::optional<qint64> lengthUs;

    // A player with no current track gives neither a title nor a track id.
    bool exists() const { return !title.isEmpty() || (!trackId.isEmpty() && trackId != Mpris::kNoTrack); }
    // What tells one track from the next when the player gives no id.
    QString key() const { return trackId.isEmpty() ? title + QLatin1Char('\n') + artist : trackId; }

    static MprisTrack fromMetadata(const QVariantMap& metadata);
};

// The org.mpris.MediaPlayer2.Player properties that matter to us.
struct MprisPlayerState {
    QString playbackStatus;
    MprisTrack track;
    std::optional<qint64> positionUs;
    double rate = 1.0;
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canSeek = false;
    bool canControl = false;

    bool isPlaying() const { return playbackStatus == QLatin1String("Playing"); }
    // Playing or paused with a current track.
    bool hasTrack() const { return (isPlaying() || playbackStatus == QLatin1String("Paused")) && track.exists(); }

    static MprisPlayerState fromProperties(const QVariantMap& properties);
};
