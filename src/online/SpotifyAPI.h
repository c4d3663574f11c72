#pragma once

#include "online/UpNextTrack.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <limits>

class QNetworkAccessManager;

// The streaming service's "Up Next" queue for the connected account, kept
// for a few seconds after each fetch. GUI thread only.
class SpotifyAPI : public QObject {
    Q_OBJECT
public:
    using UpNextTrack = ::UpNextTrack;

    struct Settings {
        QUrl webAPIBase;
    };
    static Settings buildSettings();

    // Posted on the notification center, without user information, after
    // each successful queue fetch.
    static inline const QString queueRefreshedNotification =
        QStringLiteral("com.quillfen.orvella.spotifyQueueRefreshed");
    static constexpr double cacheLifetime = 4.0;
    static constexpr double kRequestTimeoutSeconds = 5;

    static SpotifyAPI& shared();
    SpotifyAPI();
    explicit SpotifyAPI(Settings settings);
    ~SpotifyAPI() override;

    // The last fetched queue (at most 8 entries), at once; a stale one also
    // starts a fetch.
    QList<UpNextTrack> cachedQueue();
    // Starts a fetch and returns at once; one at a time, and not again
    // within the cache lifetime after a failed one.
    void refreshQueueAsync();

    // The first eight entries; nameless ones are skipped but keep their place.
    static QList<UpNextTrack> parseQueue(const QJsonArray& entries);

private:
    void fetchWithToken(const QString& token);
    void finish(bool succeeded);
    static void dlog(const QString& message);

    Settings settings_;
    QNetworkAccessManager* network_;
    QList<UpNextTrack> lastQueue_;
    double lastQueueFetched_ = -std::numeric_limits<double>::infinity();
    double lastFailure_ = -std::numeric_limits<double>::infinity();
    bool fetching_ = false;
};
