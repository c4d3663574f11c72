#include "online/LyricsService.h"

#include "online/AppleMusicLyricsService.h"
#include "online/LrcParser.h"
#include "online/LyricText.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTextBoundaryFinder>

namespace {

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

LyricsService& LyricsService::shared() { return AppContext::current().shared<LyricsService>(); }

LyricsService::LyricsService()
    : baseAddress_(AppContext::current().defaults().string(kBaseAddressKey).value_or(kDefaultBaseAddress))
    , network_(new QNetworkAccessManager(this))
{
    AppContext::current().notifications().addObserver(
        appleMusicAuthChangedNotification, this, [this](const QVariantMap&) {
            dlog(QStringLiteral("auth changed — flushing cache, refetching active"));
            cache_.clear();
            if (lastRequest_) {
                const auto [title, artist, album] = *lastRequest_;
                fetch(title, artist, album);
            }
        });
}

LyricsService::~LyricsService() = default;

QList<SyncedLyric> LyricsService::parseSyncedLyrics(const QString& text) { return LrcParser::parse(text); }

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
    // The preview and the widget often ask for the same track at once.
    if (isLoading_ && key == loadingKey_)
        return;
    cancelInflight();
    loadingKey_ = key;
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
        publish(key, Lyrics{title, artist, *answer, std::nullopt}, true);
    });
}

QUrl LyricsService::endpoint(const QString& path, const QList<QPair<QString, QString>>& items) const
{
    QUrl url(baseAddress_, QUrl::StrictMode);
    // Whether the base may be asked is the HTTP policy's call.
    if (!url.isValid() || url.host().isEmpty())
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

void LyricsService::get(const QUrl& url, const QString& step, std::function<void(const HttpPolicy::Result&)> handle)
{
    HttpPolicy::Request request;
    request.url = url;
    request.target = HttpPolicy::Target::AllowedBase;
    request.deadlineSeconds = kDeadlineSeconds;
    request.maxBodyBytes = kMaxBodyBytes;
    inflightStep_ = step;
    const quint64 id = ++inflightId_;
    inflightTask_ =
        HttpPolicy::send(*network_, request, this, [this, id, step, handle](const HttpPolicy::Result& result) {
            // A finished transfer is no longer there to cancel.
            if (id == inflightId_)
                inflightTask_.clear();
            if (!result.isAnswer())
                dlog(step + QStringLiteral(" ERROR: ") + result.errorText);
            dlog(QStringLiteral("%1 status=%2 bytes=%3")
                     .arg(step)
                     .arg(result.isAnswer() ? result.status : -1)
                     .arg(result.body.size()));
            handle(result);
        });
}

void LyricsService::cancelInflight()
{
    if (!inflightTask_)
        return;
    inflightTask_->cancel();
    inflightTask_.clear();
    dlog(inflightStep_ + QStringLiteral(" ERROR: cancelled"));
    dlog(inflightStep_ + QStringLiteral(" status=-1 bytes=0"));
}

void LyricsService::fetchExact(const QString& title, const QString& artist, const QString& album, const QString& key)
{
    const QUrl url = endpoint(QStringLiteral("/api/get"),
                              {{QStringLiteral("track_name"), title},
                               {QStringLiteral("artist_name"), artist},
                               {QStringLiteral("album_name"), album}});
    if (url.isEmpty()) {
        setLoading(false);
        return;
    }
    dlog(QStringLiteral("GET exact ") + url.toString(QUrl::FullyEncoded));
    get(url, QStringLiteral("exact"), [this, title, artist, key](const HttpPolicy::Result& result) {
        if (result.error == HttpPolicy::Error::RefusedBase) {
            if (key == latestKey_)
                setLoading(false);
            return;
        }
        if (result.isAnswer() && result.status == 200) {
            if (const std::optional<Lyrics> lyrics = parseExactReply(result.body, title, artist)) {
                dlog(QStringLiteral("exact hit: synced=%1 plainLen=%2")
                         .arg(lyrics->synced.size())
                         .arg(lyrics->plain ? characterCount(*lyrics->plain) : 0));
                publish(key, *lyrics, true);
                return;
            }
        }
        // Only a real "not here" may let the search's answer be kept.
        const bool missed = result.isAnswer() && (result.status == 404 || result.status == 200);
        fetchFuzzy(title, artist, key, missed);
    });
}

void LyricsService::fetchFuzzy(const QString& title, const QString& artist, const QString& key, bool exactMissed)
{
    const Lyrics miss{title, artist, {}, std::nullopt};
    const QUrl url = endpoint(QStringLiteral("/api/search"),
                              {{QStringLiteral("track_name"), title}, {QStringLiteral("artist_name"), artist}});
    if (url.isEmpty()) {
        publish(key, miss, false);
        return;
    }
    dlog(QStringLiteral("GET fuzzy ") + url.toString(QUrl::FullyEncoded));
    get(url, QStringLiteral("fuzzy"), [this, title, artist, key, miss, exactMissed](const HttpPolicy::Result& result) {
        std::optional<Lyrics> lyrics;
        qsizetype records = 0;
        if (result.isAnswer() && result.status == 200)
            lyrics = parseSearchReply(result.body, title, artist, &records);
        if (lyrics && records > 0) {
            dlog(QStringLiteral("fuzzy hit (%1 total): synced=%2 plainLen=%3")
                     .arg(records)
                     .arg(lyrics->synced.size())
                     .arg(lyrics->plain ? characterCount(*lyrics->plain) : 0));
            publish(key, *lyrics, exactMissed);
            return;
        }
        dlog(QStringLiteral("fuzzy miss"));
        // A search that answered with an array is a real miss; anything else may pass.
        publish(key, miss, exactMissed && lyrics.has_value());
    });
}

std::optional<Lyrics> LyricsService::parseExactReply(const QByteArray& body, const QString& title,
                                                     const QString& artist)
{
    if (body.isEmpty())
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isObject())
        return std::nullopt;
    return parseAPIResponse(json.object(), title, artist);
}

std::optional<Lyrics> LyricsService::parseSearchReply(const QByteArray& body, const QString& title,
                                                      const QString& artist, qsizetype* records)
{
    if (records)
        *records = 0;
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isArray())
        return std::nullopt;
    const QJsonArray array = json.array();
    const bool allObjects =
        std::all_of(array.begin(), array.end(), [](const QJsonValue& record) { return record.isObject(); });
    if (array.isEmpty() || !allObjects)
        return Lyrics{title, artist, {}, std::nullopt};
    if (records)
        *records = array.size();
    return parseAPIResponse(array.first().toObject(), title, artist);
}

Lyrics LyricsService::parseAPIResponse(const QJsonObject& json, const QString& title, const QString& artist)
{
    Lyrics lyrics{title, artist, {}, std::nullopt};
    const QJsonValue plain = json.value(QStringLiteral("plainLyrics"));
    if (plain.isString())
        lyrics.plain = LyricText::cutEachLine(plain.toString());
    const QJsonValue synced = json.value(QStringLiteral("syncedLyrics"));
    if (synced.isString())
        lyrics.synced = parseSyncedLyrics(synced.toString());
    return lyrics;
}

void LyricsService::publish(const QString& key, const Lyrics& lyrics, bool definitive)
{
    if (definitive)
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
