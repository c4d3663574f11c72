// Lyrics-API bodies of any bytes, read as the exact lookup's record or the
// search's first record: the requested names stay, the plain text comes as
// delivered and the synced lines as the LRC reader gives them.
#include "FuzzChecks.h"
#include "FuzzTarget.h"

#include "online/LyricsService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

void checkRecord(const QJsonObject& record)
{
    const QString title = QStringLiteral("Requested Title");
    const QString artist = QStringLiteral("Requested Artist");
    const Lyrics lyrics = LyricsService::parseAPIResponse(record, title, artist);

    FUZZ_CHECK(lyrics.trackTitle == title && lyrics.artist == artist,
               lyrics.trackTitle + QLatin1Char('/') + lyrics.artist);
    const QJsonValue plain = record.value(QStringLiteral("plainLyrics"));
    FUZZ_CHECK(plain.isString() ? lyrics.plain == plain.toString() : !lyrics.plain,
               quoted(lyrics.plain.value_or(QStringLiteral("(none)"))));
    const QJsonValue synced = record.value(QStringLiteral("syncedLyrics"));
    FUZZ_CHECK(lyrics.synced
                   == (synced.isString() ? LyricsService::parseSyncedLyrics(synced.toString()) : QList<SyncedLyric>()),
               QStringLiteral("%1 synced lines").arg(lyrics.synced.size()));
    for (qsizetype i = 0; i < lyrics.synced.size(); ++i) {
        FUZZ_CHECK(std::isfinite(lyrics.synced[i].time), QStringLiteral("line %1").arg(i));
        FUZZ_CHECK(i == 0 || lyrics.synced[i - 1].time <= lyrics.synced[i].time, QStringLiteral("line %1").arg(i));
    }
    FUZZ_CHECK(lyrics.hasSynced() == !lyrics.synced.isEmpty(), QString());
    FUZZ_CHECK(lyrics.isEmpty() == (lyrics.synced.isEmpty() && lyrics.plain.value_or(QString()).isEmpty()), QString());
}

} // namespace

ORVELLA_FUZZ_TARGET(lyrics_reply)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (json.isObject())
        checkRecord(json.object());
    if (json.isArray()) {
        const QJsonArray records = json.array();
        for (const QJsonValue& record : records)
            if (record.isObject())
                checkRecord(record.toObject());
    }
}
