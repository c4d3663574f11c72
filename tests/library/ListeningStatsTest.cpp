#include "library/ListeningStats.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

namespace {

struct Stats : ::testing::Test {
    TestContext test;
    QDate today() const { return AppContext::current().clock().wallNow().toLocalTime().date(); }
    QString day(int offset) const { return today().addDays(offset).toString("yyyy-MM-dd"); }
    void store(const QList<DailyRecord>& records)
    {
        test.context().defaults().setData(ListeningStats::kStorageKey, ListeningStats::encode(records));
    }
    std::optional<QList<DailyRecord>> stored() const
    {
        const auto data = AppContext::current().defaults().data(ListeningStats::kStorageKey);
        return data ? ListeningStats::decode(*data) : std::nullopt;
    }
};

TEST_F(Stats, NothingStoredMeansNothingCounted)
{
    ListeningStats stats;
    EXPECT_EQ(stats.todayListeningTime(), 0);
    EXPECT_EQ(stats.weekListeningTime(), 0);
    EXPECT_EQ(stats.currentStreak(), 0);
    EXPECT_TRUE(stats.topArtists().isEmpty());
}

TEST_F(Stats, TicksCountTodayAndSaveEveryThirty)
{
    ListeningStats stats;
    stats.tick("Band");
    ASSERT_EQ(stats.records().size(), 1);
    EXPECT_EQ(stats.records()[0].date, day(0));
    EXPECT_EQ(stats.records()[0].artists.value("Band"), 1);
    for (int i = 2; i <= 29; ++i)
        stats.tick(i % 2 ? "Band" : "Other");
    EXPECT_FALSE(stored().has_value());
    stats.tick("Other");
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->first().totalSeconds, 30);
    EXPECT_EQ(stored()->first().artists.value("Other"), 15);
    EXPECT_DOUBLE_EQ(stats.todayListeningTime(), 30);

    ListeningStats reloaded; // as after a restart
    EXPECT_DOUBLE_EQ(reloaded.todayListeningTime(), 30);
}

TEST_F(Stats, SecondsSinceTheLastSaveAreKeptWhenTheObjectGoesOrOnRequest)
{
    {
        ListeningStats stats;
        for (int i = 0; i < 29; ++i)
            stats.tick("Band");
        EXPECT_FALSE(stored().has_value());
    }
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->first().totalSeconds, 29);

    ListeningStats stats;
    stats.tick("Band");
    stats.savePending();
    EXPECT_EQ(stored()->first().totalSeconds, 30);
}

TEST_F(Stats, NothingCountedSinceTheLastSaveWritesNothing)
{
    store({{day(0), 5, {{"Band", 5}}}});
    QSignalSpy writes(&test.context().defaults(), &UserDefaults::changed);
    {
        ListeningStats stats;
        stats.savePending();
    }
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(Stats, SavingPrunesToNinetyDays)
{
    store({{day(-90), 5, {{"Old", 5}}}, {day(-89), 7, {{"Kept", 7}}}, {"garbage", 1, {{"Text", 1}}}});
    ListeningStats stats;
    EXPECT_EQ(stats.records().size(), 3); // not pruned at load
    for (int i = 0; i < 30; ++i)
        stats.tick("Band");
    const auto saved = stored();
    ASSERT_TRUE(saved.has_value());
    QStringList dates;
    for (const DailyRecord& r : *saved)
        dates.append(r.date);
    // "garbage" compares above any date as plain text and stays.
    EXPECT_EQ(dates, QStringList({day(-89), "garbage", day(0)}));
}

TEST_F(Stats, WeekCoversSevenDaysAndTopArtistsRankAllDays)
{
    store({{day(-7), 100, {{"A", 100}}},
           {day(-6), 10, {{"B", 10}}},
           {day(-1), 20, {{"B", 15}, {"C", 5}}},
           {day(0), 30, {{"C", 30}}}});
    ListeningStats stats;
    EXPECT_DOUBLE_EQ(stats.weekListeningTime(), 60);
    EXPECT_DOUBLE_EQ(stats.todayListeningTime(), 30);
    const auto top = stats.topArtists(2);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].name, "A");
    EXPECT_EQ(top[1].name, "C");
    EXPECT_DOUBLE_EQ(top[1].seconds, 35);
    EXPECT_EQ(stats.topArtists(5).size(), 3);
    EXPECT_TRUE(stats.topArtists(0).isEmpty());
}

struct StreakCase {
    std::vector<int> days; // offsets from today; 1000 = an unreadable date
    int streak;
};

void PrintTo(const StreakCase& c, std::ostream* os)
{
    for (int d : c.days)
        *os << d << " ";
}

struct Streak : Stats, ::testing::WithParamInterface<StreakCase> {};

TEST_P(Streak, CountsConsecutiveDaysEndingTodayOrYesterday)
{
    QList<DailyRecord> records;
    for (int offset : GetParam().days)
        records.append({offset == 1000 ? QString("2026-13-45") : day(offset), 1, {{"A", 1}}});
    store(records);
    EXPECT_EQ(ListeningStats().currentStreak(), GetParam().streak);
}

INSTANTIATE_TEST_SUITE_P(Cases, Streak,
                         ::testing::Values(StreakCase{{0, -1, -3}, 2}, StreakCase{{-1}, 1}, StreakCase{{-2}, 0},
                                           StreakCase{{0, 0, -1}, 2}, StreakCase{{-1, 1000, -2, -3}, 3},
                                           StreakCase{{1000}, 0}, StreakCase{{-3, -1, 0, -2}, 4}));

struct FormatCase {
    double seconds;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.seconds; }

struct FormatTime : ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTime, MinutesBelowAnHourThenHoursAndMinutes)
{
    EXPECT_EQ(ListeningStats::formatTime(GetParam().seconds), QString(GetParam().text)) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTime,
                         ::testing::Values(FormatCase{59, "0m"}, FormatCase{60, "1m"}, FormatCase{3599, "59m"},
                                           FormatCase{3600, "1h 0m"}, FormatCase{3661, "1h 1m"},
                                           FormatCase{90061, "25h 1m"}, FormatCase{-61, "-1m"},
                                           FormatCase{std::nan(""), "0m"},
                                           FormatCase{std::numeric_limits<double>::infinity(), "0m"},
                                           FormatCase{1e300, "2500000000000000h 0m"}));

TEST_F(Stats, BrokenStorageStartsAfresh)
{
    for (const QByteArray& broken : {QByteArray("nope"), QByteArray(R"([{"date":"2026-03-01","totalSeconds":1}])"),
                                     QByteArray(R"([{"date":"2026-03-01","totalSeconds":1,"artists":{"A":"x"}}])")}) {
        test.context().defaults().setData(ListeningStats::kStorageKey, broken);
        EXPECT_TRUE(ListeningStats().records().isEmpty()) << broken.constData();
    }
}

} // namespace
