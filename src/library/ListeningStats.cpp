#include "library/ListeningStats.h"

#include "library/JsonArray.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

std::optional<DailyRecord> decodeRecord(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue date = object.value(QStringLiteral("date"));
    const QJsonValue total = object.value(QStringLiteral("totalSeconds"));
    const QJsonValue artists = object.value(QStringLiteral("artists"));
    if (!date.isString() || !total.isDouble() || !artists.isObject())
        return std::nullopt;
    DailyRecord record{date.toString(), total.toDouble(), {}};
    const QJsonObject artistObject = artists.toObject();
    for (auto it = artistObject.begin(); it != artistObject.end(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        record.artists.insert(it.key(), it.value().toDouble());
    }
    return record;
}

} // namespace

ListeningStats::ListeningStats()
    : stored_(AppContext::current().defaults(), kStorageKey)
    , timeZone_(QTimeZone::systemTimeZone())
{
    if (const auto data = stored_.stored()) {
        if (auto loaded = decode(*data))
            records_ = std::move(*loaded);
    }
}

ListeningStats::~ListeningStats() { savePending(); }

QDate ListeningStats::today() const { return AppContext::current().clock().wallNow().toTimeZone(timeZone_).date(); }

QString ListeningStats::dayText(const QDate& day) { return day.toString(kDayFormat); }

void ListeningStats::tick(const QString& artist)
{
    const QString todayText = dayText(today());
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&](const DailyRecord& record) { return record.date == todayText; });
    if (found != records_.end()) {
        found->totalSeconds += 1;
        found->artists[artist] += 1;
    } else {
        records_.append(DailyRecord{todayText, 1, {{artist, 1}}});
    }
    if (++tickCount_ < kSaveEveryTicks)
        return;
    savePending();
}

void ListeningStats::savePending()
{
    if (tickCount_ == 0)
        return;
    prune();
    save();
    tickCount_ = 0;
}

void ListeningStats::prune()
{
    const QDate first = today().addDays(-(kKeptDays - 1));
    if (!first.isValid())
        return;
    const QString firstText = dayText(first);
    records_.removeIf([&](const DailyRecord& record) { return record.date < firstText; });
}

void ListeningStats::save() { stored_.store(encode(records_)); }

double ListeningStats::todayListeningTime() const
{
    const QString todayText = dayText(today());
    for (const DailyRecord& record : records_)
        if (record.date == todayText)
            return record.totalSeconds;
    return 0;
}

double ListeningStats::weekListeningTime() const
{
    const QDate first = today().addDays(-6);
    if (!first.isValid())
        return 0;
    const QString firstText = dayText(first);
    double total = 0;
    for (const DailyRecord& record : records_)
        if (record.date >= firstText)
            total += record.totalSeconds;
    return total;
}

QList<ListeningStats::ArtistTime> ListeningStats::topArtists(int limit) const
{
    QMap<QString, double> totals;
    for (const DailyRecord& record : records_)
        for (auto it = record.artists.begin(); it != record.artists.end(); ++it)
            totals[it.key()] += it.value();
    QList<ArtistTime> ranked;
    for (auto it = totals.begin(); it != totals.end(); ++it)
        ranked.append({it.key(), it.value()});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ArtistTime& a, const ArtistTime& b) { return a.seconds > b.seconds; });
    if (ranked.size() > std::max(limit, 0))
        ranked.resize(std::max(limit, 0));
    return ranked;
}

int ListeningStats::currentStreak() const
{
    QList<QDate> days;
    for (const DailyRecord& record : records_) {
        const QDate day = QDate::fromString(record.date, kDayFormat);
        if (day.isValid())
            days.append(day);
    }
    if (days.isEmpty())
        return 0;
    std::sort(days.begin(), days.end(), std::greater<>());
    if (days.first().daysTo(today()) >= 2)
        return 0;
    int streak = 1;
    QDate current = days.first();
    for (qsizetype i = 1; i < days.size(); ++i) {
        const QDate before = current.addDays(-1);
        if (!before.isValid())
            break;
        if (days[i] == before) {
            ++streak;
            current = before;
        } else if (days[i] < before) {
            break;
        }
    }
    return streak;
}

QString ListeningStats::formatTime(double seconds)
{
    // Only stored data changed by hand can be out of range; show it clamped.
    if (!std::isfinite(seconds))
        seconds = 0;
    constexpr double kLimit = 9.0e18;
    const auto whole = static_cast<qint64>(std::clamp(std::trunc(seconds), -kLimit, kLimit));
    const qint64 minutes = (whole / 60) % 60;
    if (whole < 3600)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h %2m").arg(whole / 3600).arg(minutes);
}

QByteArray ListeningStats::encode(const QList<DailyRecord>& records)
{
    QJsonArray array;
    for (const DailyRecord& record : records) {
        QJsonObject artists;
        for (auto it = record.artists.begin(); it != record.artists.end(); ++it)
            artists.insert(it.key(), it.value());
        QJsonObject object;
        object.insert(QStringLiteral("date"), record.date);
        object.insert(QStringLiteral("totalSeconds"), record.totalSeconds);
        object.insert(QStringLiteral("artists"), artists);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<DailyRecord>> ListeningStats::decode(const QByteArray& data)
{
    return decodeArray<DailyRecord>(data, decodeRecord);
}
