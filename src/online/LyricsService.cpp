#include "online/LyricsService.h"

#include "online/AppleMusicLyricsService.h"
#include "online/LrcParser.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBoundaryFinder>

namespace {

const char* const kCancelledProperty = "orvellaCancelled";

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1)
        ++count;
    return count;
}

int httpStatus(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : -1;
}

bool wasCancelled(const QNetworkReply* reply)
{
    return reply->property(kCancelledProperty).toBool();
}

// Qt reports HTTP statuses as errors too; only transport failures (and the
// cancellation) are logged as errors.
bool transportFailed(const QNetworkReply* reply, int status)
{
    return reply->error() != QNetworkReply::NoError && (status == -1 || wasCancelled(reply));
}

} // namespace

LyricsService& LyricsService::shared()
{
    return AppContext::current().shared<LyricsService>();
}

LyricsService::LyricsService()
    : baseAddress_(AppContext::current().defaults().string(kBaseAddressKey).value_or(kDefaultBaseAddress))
    , userAgent_(QStringLiteral("Orvella/1.0 (") +
                 AppContext::current().defaults().string(kProductAddressKey).value_or(kDefaultProductAddress) +
                 QStringLiteral(")"))
    , network_(new QNetworkAccessManager(this))
{
    AppContext::current().notifications().addObserver(appleMusicAuthChangedNotification, this, [this](const QVariantMap&) {
        dlog(QStringLiteral("auth changed — flushing cache, refetching active"));
        cache_.clear();
        if (lastRequest_) {
            const auto [title, artist, album] = *lastRequest_;
            fetch(title, artist, album);
        }
    });
}

LyricsService::~LyricsService() = default;

QList<SyncedLyric> LyricsService::parseSyncedLyrics(const QString& text)
{
    return LrcParser::parse(text);
}

void LyricsService::fetch(const QString& title, const QString& artist, const QString& album)
{
    if (title.isEmpty() || artist.isEmpty()) {
        latestKey_.clear();
        setCurrent(std::nullopt);
        setLoading(false);
        return;
    }
    lastRequest_ = std::make_tuple(title, artist, album);
    const QString key = (title + QLatin1Char('|') + artist + QLatin1Char('|') + album).toLower();
    latestKey_ = key;
    if (const auto cached = cache_.constFind(key); cached != cache_.constEnd()) {
        setCurrent(*cached);
        setLoading(false);
        return;
    }
    if (inflightTask_) {
        inflightTask_->setProperty(kCancelledProperty, true);
        inflightTask_->abort();
    }
    setCurrent(std::nullopt);
    setLoading(true);
    dlog(QStringLiteral("fetch start: title=%1 artist=%2 album=%3").arg(title, artist, album));

    dispatchMain(this, [this, title, artist, album, key] {
        const std::optional<QList<SyncedLyric>> answer = AppleMusicLyricsService::shared().fetch(title, artist, album);
        if (!isLoading_)
            return;
        if (!answer || answer->isEmpty()) {
            dlog(QStringLiteral("Apple Music miss — falling back to lrclib"));
            fetchExact(title, artist, album, key);
            return;
        }
        dlog(QStringLiteral("Apple Music hit: %1 lines").arg(answer->size()));
        publish(key, Lyrics{title, artist, *answer, std::nullopt});
    });
}

QUrl LyricsService::endpoint(const QString& path, const QList<QPair<QString, QString>>& items) const
{
    QUrl url(baseAddress_, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    QString query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(query, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QNetworkReply* LyricsService::get(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    QNetworkReply* reply = network_->get(request);
    inflightTask_ = reply;
    return reply;
}

void LyricsService::fetchExact(const QString& title, const QString& artist, const QString& album, const QString& key)
{
    const QUrl url = endpoint(QStringLiteral("/api/get"), {{QStringLiteral("track_name"), title},
                                                           {QStringLiteral("artist_name"), artist},
                                                           {QStringLiteral("album_name"), album}});
    if (url.isEmpty()) {
        setLoading(false);
        return;
    }
    dlog(QStringLiteral("GET exact ") + url.toString(QUrl::FullyEncoded));
    QNetworkReply* reply = get(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, title, artist, key] {
        reply->deleteLater();
        const int status = httpStatus(reply);
        if (transportFailed(reply, status))
            dlog(QStringLiteral("exact ERROR: ") + reply->errorString());
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        dlog(QStringLiteral("exact status=%1 bytes=%2").arg(status).arg(body.size()));
        if (wasCancelled(reply))
            return;
        if (!body.isEmpty() && status == 200) {
            const QJsonDocument json = QJsonDocument::fromJson(body);
            if (json.isObject()) {
                const Lyrics lyrics = parseAPIResponse(json.object(), title, artist);
                dlog(QStringLiteral("exact hit: synced=%1 plainLen=%2")
                         .arg(lyrics.synced.size())
                         .arg(lyrics.plain ? characterCount(*lyrics.plain) : 0));
                publish(key, lyrics);
                return;
            }
        }
        fetchFuzzy(title, artist, key);
    });
}

void LyricsService::fetchFuzzy(const QString& title, const QString& artist, const QString& key)
{
    const Lyrics miss{title, artist, {}, std::nullopt};
    const QUrl url = endpoint(QStringLiteral("/api/search"),
                              {{QStringLiteral("track_name"), title}, {QStringLiteral("artist_name"), artist}});
    if (url.isEmpty()) {
        publish(key, miss);
        return;
    }
    dlog(QStringLiteral("GET fuzzy ") + url.toString(QUrl::FullyEncoded));
    QNetworkReply* reply = get(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, title, artist, key, miss] {
        reply->deleteLater();
        const int status = httpStatus(reply);
        if (transportFailed(reply, status))
            dlog(QStringLiteral("fuzzy ERROR: ") + reply->errorString());
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        dlog(QStringLiteral("fuzzy status=%1 bytes=%2").arg(status).arg(body.size()));
        if (wasCancelled(reply))
            return;
        if (!body.isEmpty() && status == 200) {
            const QJsonDocument json = QJsonDocument::fromJson(body);
            const QJsonArray records = json.array();
            const bool allObjects = std::all_of(records.begin(), records.end(),
                                                [](const QJsonValue& record) { return record.isObject(); });
            if (json.isArray() && !records.isEmpty() && allObjects) {
                const Lyrics lyrics = parseAPIResponse(records.first().toObject(), title, artist);
                dlog(QStringLiteral("fuzzy hit (%1 total): synced=%2 plainLen=%3")
                         .arg(records.size())
                         .arg(lyrics.synced.size())
                         .arg(lyrics.plain ? characterCount(*lyrics.plain) : 0));
                publish(key, lyrics);
                return;
            }
        }
        dlog(QStringLiteral("fuzzy miss"));
        publish(key, miss);
    });
}

Lyrics LyricsService::parseAPIResponse(const QJsonObject& json, const QString& title, const QString& artist)
{
    Lyrics lyrics{title, artist, {}, std::nullopt};
    const QJsonValue plain = json.value(QStringLiteral("plainLyrics"));
    if (plain.isString())
        lyrics.plain = plain.toString();
    const QJsonValue synced = json.value(QStringLiteral("syncedLyrics"));
    if (synced.isString())
        lyrics.synced = parseSyncedLyrics(synced.toString());
    return lyrics;
}

void LyricsService::publish(const QString& key, const Lyrics& lyrics)
{
    cache_.insert(key, lyrics);
    // A late answer for an older track is kept for later but not shown.
    if (key != latestKey_)
        return;
    setCurrent(lyrics);
    setLoading(false);
}

void LyricsService::setCurrent(const std::optional<Lyrics>& value)
{
    current_ = value;
    Q_EMIT currentChanged();
}

void LyricsService::setLoading(bool value)
{
    isLoading_ = value;
    Q_EMIT isLoadingChanged();
}

void LyricsService::dlog(const QString& message)
{
    AppContext::current().log().append(QStringLiteral("Lyrics"), message);
}
