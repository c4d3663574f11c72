#include "online/SpotifyAPI.h"

#include "online/SpotifyAuthManager.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "platform/HttpPolicy.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideText.h"
#include "platform/SystemLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStringDecoder>

namespace {

double now() { return AppContext::current().clock().now(); }

QString bodyText(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text.left(120);
}

QString describe(HttpPolicy::Error error)
{
    switch (error) {
    case HttpPolicy::Error::TimedOut:
        return QStringLiteral("The request timed out.");
    case HttpPolicy::Error::TooLarge:
        return QStringLiteral("The reply was too large.");
    case HttpPolicy::Error::RefusedBase:
        return QStringLiteral("The address is not allowed.");
    case HttpPolicy::Error::None:
    case HttpPolicy::Error::Transport:
        break;
    }
    return QStringLiteral("The connection failed.");
}

} // namespace

SpotifyAPI::Settings SpotifyAPI::buildSettings() { return Settings{QUrl(QStringLiteral(ORVELLA_SPOTIFY_API_BASE))}; }

SpotifyAPI& SpotifyAPI::shared() { return AppContext::current().shared<SpotifyAPI>(); }

SpotifyAPI::SpotifyAPI()
    : SpotifyAPI(buildSettings())
{}

SpotifyAPI::SpotifyAPI(Settings settings)
    : settings_(std::move(settings))
    , network_(new QNetworkAccessManager(this))
{}

SpotifyAPI::~SpotifyAPI() = default;

void SpotifyAPI::dlog(const QString& message)
{
    AppContext::current().log().append(QStringLiteral("SpotifyAPI"), message);
}

QList<SpotifyAPI::UpNextTrack> SpotifyAPI::cachedQueue()
{
    if (now() - lastQueueFetched_ > cacheLifetime)
        refreshQueueAsync();
    return lastQueue_;
}

void SpotifyAPI::refreshQueueAsync()
{
    if (fetching_ || now() - lastFailure_ <= cacheLifetime)
        return;
    fetching_ = true;
    QPointer<SpotifyAPI> self(this);
    SpotifyAuthManager::shared().getValidToken([self](std::optional<QString> token) {
        if (!self)
            return;
        if (!token) {
            dlog(QStringLiteral("queue: no valid token"));
            self->finish(false);
            return;
        }
        self->fetchWithToken(*token);
    });
}

void SpotifyAPI::fetchWithToken(const QString& token)
{
    if (!HttpPolicy::isAllowedBase(settings_.webAPIBase)) {
        qCWarning(onlineLog).noquote() << "[Orvella] Spotify Web API address refused (https only):"
                                       << settings_.webAPIBase.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        finish(false);
        return;
    }
    HttpPolicy::Request request;
    request.url = settings_.webAPIBase;
    QString base = request.url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    request.url.setPath(base + QStringLiteral("/v1/me/player/queue"));
    request.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    request.deadlineSeconds = kRequestTimeoutSeconds;
    HttpPolicy::send(*network_, request, this, [this](const HttpPolicy::Result& result) {
        if (!result.isAnswer()) {
            dlog(QStringLiteral("queue: net error ") + describe(result.error));
            finish(false);
            return;
        }
        const int status = result.status > 0 ? result.status : -1;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(result.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            dlog(QStringLiteral("queue: bad JSON, status=%1, body=%2").arg(status).arg(bodyText(result.body)));
            finish(false);
            return;
        }
        const QJsonValue queue = document.object().value(QStringLiteral("queue"));
        const QJsonArray entries = queue.toArray();
        const bool allObjects =
            std::all_of(entries.begin(), entries.end(), [](const QJsonValue& v) { return v.isObject(); });
        if (!queue.isArray() || !allObjects) {
            dlog(QStringLiteral("queue: no `queue` field in response, status=%1").arg(status));
            finish(false);
            return;
        }
        const QList<UpNextTrack> tracks = parseQueue(entries);
        dlog(QStringLiteral("queue: fetched %1 tracks").arg(tracks.size()));
        lastQueue_ = tracks;
        lastQueueFetched_ = now();
        finish(true);
        AppContext::current().notifications().post(queueRefreshedNotification);
    });
}

void SpotifyAPI::finish(bool succeeded)
{
    fetching_ = false;
    if (!succeeded)
        lastFailure_ = now();
}

QList<SpotifyAPI::UpNextTrack> SpotifyAPI::parseQueue(const QJsonArray& entries)
{
    QList<UpNextTrack> tracks;
    const qsizetype count = std::min<qsizetype>(entries.size(), 8);
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue name = entry.value(QStringLiteral("name"));
        if (!name.isString())
            continue;
        QStringList artists;
        for (const QJsonValue& artist : entry.value(QStringLiteral("artists")).toArray())
            if (const QJsonValue artistName = artist.toObject().value(QStringLiteral("name")); artistName.isString())
                artists.append(artistName.toString());
        tracks.append(UpNextTrack{OutsideText::cut(name.toString()),
                                  OutsideText::cut(artists.join(QStringLiteral(", "))), i + 1});
    }
    return tracks;
}
