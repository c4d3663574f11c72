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

#include "platform/HttpPolicy.h"

#include <functional>

class QNetworkAccessManager;

// Finds the lyrics of the playing track (music service, then the lyrics API's
// exact lookup, then its search) and publishes them. Definitive answers, hits
// and real misses, are cached per track for the life of the process; a failed
// transfer is shown as no lyrics but asked again next time. GUI thread only.
class LyricsService : public QObject {
    Q_OBJECT
public:
    static inline const QString kBaseAddressKey = QStringLiteral("com.quillfen.orvella.lyrics.baseAddress");
    static inline const QString kDefaultBaseAddress = QStringLiteral("https://lrclib.net");
    static inline const QString appleMusicAuthChangedNotification =
        QStringLiteral("com.quillfen.orvella.appleMusicAuthChanged");
    // A total from the request's start.
    static constexpr double kDeadlineSeconds = 15;
    static constexpr qint64 kMaxBodyBytes = 2 * 1024 * 1024;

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

public:
    // Reply bodies into lyrics; pure, any thread. The exact lookup's record
    // is a JSON object; none when the body is not one.
    static std::optional<Lyrics> parseExactReply(const QByteArray& body, const QString& title, const QString& artist);
    // The search's records: none when the body is not a JSON array; an empty
    // Lyrics when the array is empty or holds anything but objects.
    static std::optional<Lyrics> parseSearchReply(const QByteArray& body, const QString& title, const QString& artist,
                                                  qsizetype* records = nullptr);

private:
    void fetchExact(const QString& title, const QString& artist, const QString& album, const QString& key);
    void fetchFuzzy(const QString& title, const QString& artist, const QString& key, bool exactMissed);
    static void dlog(const QString& message);

    QUrl endpoint(const QString& path, const QList<QPair<QString, QString>>& items) const;
    // Logs the step's two lines and hands over the result; a cancelled step
    // logs them at once and hands over nothing.
    void get(const QUrl& url, const QString& step, std::function<void(const HttpPolicy::Result&)> handle);
    void cancelInflight();
    void publish(const QString& key, const Lyrics& lyrics, bool definitive);
    void setCurrent(const std::optional<Lyrics>& value);
    void setLoading(bool value);

    std::optional<Lyrics> current_;
    bool isLoading_ = false;
    QHash<QString, Lyrics> cache_;
    QPointer<HttpPolicy::Call> inflightTask_;
    QString inflightStep_;
    quint64 inflightId_ = 0;
    // Cache key of the lookup under way while isLoading_ is true.
    QString loadingKey_;
    std::optional<std::tuple<QString, QString, QString>> lastRequest_;
    // Cache key of the newest request; empty after one without title or artist.
    QString latestKey_;
    QString baseAddress_;
    QNetworkAccessManager* network_ = nullptr;
};
