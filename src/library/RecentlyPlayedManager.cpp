#include "library/RecentlyPlayedManager.h"

#include "library/JsonArray.h"
#include "platform/AppContext.h"
#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

const QString kNotPlaying = QStringLiteral("Not Playing");

// Stored dates count seconds from 1 January 2001, UTC.
const QDateTime& referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

// Far beyond any real date, and small enough that milliseconds fit 64 bits.
constexpr double kMaxReferenceSeconds = 1.0e12;

double secondsSinceReference(const QDateTime& when) { return double(referenceDate().msecsTo(when)) / 1000.0; }

QDateTime dateFromReferenceSeconds(double seconds)
{
    const double clamped = std::clamp(seconds, -kMaxReferenceSeconds, kMaxReferenceSeconds);
    return referenceDate().addMSecs(qint64(std::llround(clamped * 1000.0)));
}

std::optional<PlayedTrack> decodeTrack(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue artist = object.value(QStringLiteral("artist"));
    const QJsonValue album = object.value(QStringLiteral("album"));
    const QJsonValue playedAt = object.value(QStringLiteral("playedAt"));
    const QJsonValue source = object.value(QStringLiteral("source"));
    if (!title.isString() || !artist.isString() || !album.isString() || !playedAt.isDouble() || !source.isString())
        return std::nullopt;
    if (!std::isfinite(playedAt.toDouble()))
        return std::nullopt;
    return PlayedTrack{title.toString(), artist.toString(), album.toString(),
                       dateFromReferenceSeconds(playedAt.toDouble()), source.toString()};
}

} // namespace

RecentlyPlayedManager& RecentlyPlayedManager::shared() { return AppContext::current().shared<RecentlyPlayedManager>(); }

RecentlyPlayedManager::RecentlyPlayedManager()
{
    if (const auto data = AppContext::current().defaults().data(kStorageKey)) {
        if (auto loaded = decode(*data))
            tracks_ = std::move(*loaded);
    }
}

RecentlyPlayedManager::~RecentlyPlayedManager() = default;

void RecentlyPlayedManager::record(const QString& title, const QString& artist, const QString& album,
                                   const QString& source)
{
    if (title.isEmpty() || title == kNotPlaying)
        return;
    if (!tracks_.isEmpty() && tracks_.first().title == title && tracks_.first().artist == artist)
        return;
    QList<PlayedTrack> updated = tracks_;
    updated.prepend(PlayedTrack{title, artist, album, AppContext::current().clock().wallNow().toUTC(), source});
    if (updated.size() > kMaxTracks)
        updated.resize(kMaxTracks);
    setTracks(updated);
    save();
}

void RecentlyPlayedManager::clear()
{
    setTracks({});
    save();
}

void RecentlyPlayedManager::setTracks(const QList<PlayedTrack>& tracks)
{
    tracks_ = tracks;
    Q_EMIT tracksChanged(tracks_);
}

void RecentlyPlayedManager::save()
{
    StoredSetting<QByteArray>(AppContext::current().defaults(), kStorageKey).store(encode(tracks_));
}

QByteArray RecentlyPlayedManager::encode(const QList<PlayedTrack>& tracks)
{
    QJsonArray array;
    for (const PlayedTrack& track : tracks) {
        QJsonObject object;
        object.insert(QStringLiteral("title"), track.title);
        object.insert(QStringLiteral("artist"), track.artist);
        object.insert(QStringLiteral("album"), track.album);
        object.insert(QStringLiteral("playedAt"), secondsSinceReference(track.playedAt));
        object.insert(QStringLiteral("source"), track.source);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<PlayedTrack>> RecentlyPlayedManager::decode(const QByteArray& data)
{
    return decodeArray<PlayedTrack>(data, decodeTrack);
}
