// Stored listening statistics of any bytes: what decodes encodes back to
// the same records; the statistics read from them stay in range; a save
// after counting reads back as what was counted.
#include "FuzzChecks.h"
#include "FuzzContext.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "library/ListeningStats.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

void checkShown(double seconds)
{
    static const QRegularExpression shape(QStringLiteral("\\A(-?[0-9]+m|-?[0-9]+h -?[0-9]+m)\\z"));
    const QString text = ListeningStats::formatTime(seconds);
    FUZZ_CHECK(shape.match(text).hasMatch(), QStringLiteral("%1 s shown as %2").arg(seconds).arg(quoted(text)));
}

} // namespace

ORVELLA_FUZZ_TARGET(listening_stats)
{
    FuzzInput input(data, size);
    const int dayOffset = int(std::int16_t(input.integer() & 0xffff)) * 16;
    const int limit = input.pick(12) - 2;
    const QString artist = input.text(16);
    const QByteArray stored = input.restBytes();

    const std::optional<QList<DailyRecord>> decoded = ListeningStats::decode(stored);
    if (decoded)
        FUZZ_CHECK(ListeningStats::decode(ListeningStats::encode(*decoded)) == decoded,
                   QStringLiteral("%1 records do not survive a save").arg(decoded->size()));

    FuzzContext context;
    TestContext& test = context.test();
    const QDate day = QDate(2026, 3, 1).addDays(dayOffset);
    if (day.isValid())
        test.clock().setWall(QDateTime(day, QTime(9, 0), Qt::UTC));
    test.context().defaults().setData(ListeningStats::kStorageKey, stored);

    ListeningStats stats;
    FUZZ_CHECK(stats.records() == decoded.value_or(QList<DailyRecord>()), QStringLiteral("loaded other records"));

    checkShown(stats.todayListeningTime());
    checkShown(stats.weekListeningTime());
    QSet<QString> names;
    QSet<QString> days;
    for (const DailyRecord& record : stats.records()) {
        checkShown(record.totalSeconds);
        days.insert(record.date);
        for (auto it = record.artists.begin(); it != record.artists.end(); ++it)
            names.insert(it.key());
    }
    const QList<ListeningStats::ArtistTime> top = stats.topArtists(limit);
    FUZZ_CHECK(top.size() <= std::max(limit, 0), QStringLiteral("%1 artists for %2").arg(top.size()).arg(limit));
    for (qsizetype i = 0; i < top.size(); ++i) {
        FUZZ_CHECK(!std::isnan(top[i].seconds), quoted(top[i].name));
        FUZZ_CHECK(names.contains(top[i].name), quoted(top[i].name));
        FUZZ_CHECK(i == 0 || top[i - 1].seconds >= top[i].seconds, quoted(top[i].name));
        checkShown(top[i].seconds);
    }
    const int streak = stats.currentStreak();
    FUZZ_CHECK(streak >= 0 && streak <= days.size(),
               QStringLiteral("streak %1 over %2 days").arg(streak).arg(days.size()));

    for (int i = 0; i < ListeningStats::kSaveEveryTicks; ++i)
        stats.tick(artist);
    const std::optional<QByteArray> saved = test.context().defaults().data(ListeningStats::kStorageKey);
    FUZZ_CHECK(saved && ListeningStats::decode(*saved) == stats.records(),
               QStringLiteral("the save reads back otherwise"));
}
