#pragma once

#include "nowplaying/NowPlayingService.h"

#include <QList>
#include <QObject>
#include <QString>

// The streaming service's "Up Next" queue for the account. GUI thread only.
class SpotifyAPI : public QObject {
    Q_OBJECT
public:
    // Posted on the notification center, without user information, after
    // each successful queue fetch.
    static inline const QString queueRefreshedNotification = QStringLiteral("com.quillfen.orvella.spotifyQueueRefreshed");

    static SpotifyAPI& shared();
    SpotifyAPI();
    ~SpotifyAPI() override;

    // The last fetched queue (at most 8 entries); never blocks.
    QList<NowPlayingService::UpNextTrack> cachedQueue();
    // Starts a fetch and returns at once.
    void refreshQueueAsync();

private:
    QList<NowPlayingService::UpNextTrack> cachedQueue_;
};
