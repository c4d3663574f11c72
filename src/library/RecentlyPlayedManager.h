#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One track the Music app or the Spotify app started.
struct PlayedTrack {
    QString title;
    QString artist;
    QString album;
    QDateTime playedAt;
    QString source; // "appleMusic" or "spotify"

    friend bool operator==(const PlayedTrack&, const PlayedTrack&) = default;
};
Q_DECLARE_METATYPE(PlayedTrack)

// The short persisted history of started tracks, newest first.
class RecentlyPlayedManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("orvella.recentlyPlayed.v1");
    static constexpr int kMaxTracks = 12;

    static RecentlyPlayedManager& shared();
    RecentlyPlayedManager();
    ~RecentlyPlayedManager() override;

    const QList<PlayedTrack>& tracks() const { return tracks_; }
    void record(const QString& title, const QString& artist, const QString& album, const QString& source);
    void clear();

    static QByteArray encode(const QList<PlayedTrack>& tracks);
    // Nothing unless the data is an array of complete entries.
    static std::optional<QList<PlayedTrack>> decode(const QByteArray& data);

Q_SIGNALS:
    void tracksChanged(const QList<PlayedTrack>& tracks);

private:
    void setTracks(const QList<PlayedTrack>& tracks);
    void save();

    QList<PlayedTrack> tracks_;
};
