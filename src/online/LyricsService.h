#pragma once

#include "online/Lyrics.h"
#include "online/SyncedLyric.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>
#include <tuple>

class QNetworkAccessManager;
class QNetworkReply;

// Finds the lyrics of the playing track (music service, then the lyrics API's
// exact lookup, then its search) and publishes them. Every answer, misses
// included, is cached per track for the life of the process. GUI thread only.
class LyricsService : public QObject {
    Q_OBJECT
public:
    static inline const QString kBaseAddressKey = QStringLiteral("com.quillfen.orvella.lyrics.baseAddress");
    static inline const QString kProductAddressKey = QStringLiteral("com.quillfen.orvella.productWebAddress");
    static inline const QString kDefaultBaseAddress = QStringLiteral("https://lrclib.net");
    static inline const QString kDefaultProductAddress = QStringLiteral("https://orvella.app");
    static inline const QString appleMusicAuthChangedNotification =
        QStringLiteral("com.quillfen.orvella.appleMusicAuthChanged");
    static constexpr int kTimeoutMs = 15000;

    static LyricsService& shared();
    LyricsService();
    ~LyricsService() override;

    const std::optional<Lyrics>& current() const { return current_; }
    bool isLoading() const { return isLoading_; }

    void fetch(const QString& title, const QString& artist, const QString& album);

    // LRC text into timed lines sorted by time; never fails, any thread.
    static QList<SyncedLyric> parseSyncedLyrics(const QString& text);
    // One lyrics-API record, under the requested title and artist; any thread.
    static Lyrics parseAPIResponse(const QJsonObject& json, const QString& title, const QString& artist);

Q_SIGNALS:
    void currentChanged();
    void isLoadingChanged();

private:
    void fetchExact(const QString& title, const QString& artist, const QString& album, const QString& key);
    void fetchFuzzy(const QString& title, const QString& artist, const QString& key);
    static void dlog(const QString& message);

    QUrl endpoint(const QString& path, const QList<QPair<QString, QString>>& items) const;
    QNetworkReply* get(const QUrl& url);
    void publish(const QString& key, const Lyrics& lyrics);
    void setCurrent(const std::optional<Lyrics>& value);
    void setLoading(bool value);

    std::optional<Lyrics> current_;
    bool isLoading_ = false;
    QHash<QString, Lyrics> cache_;
    QPointer<QNetworkReply> inflightTask_;
    std::optional<std::tuple<QString, QString, QString>> lastRequest_;
    // Cache key of the newest request; empty after one without title or artist.
    QString latestKey_;
    QString baseAddress_;
    QString userAgent_;
    QNetworkAccessManager* network_ = nullptr;
};
