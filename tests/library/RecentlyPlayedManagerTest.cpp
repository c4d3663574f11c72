#include "library/RecentlyPlayedManager.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

namespace {

QStringList titles(const QList<PlayedTrack>& tracks)
{
    QStringList out;
    for (const PlayedTrack& t : tracks)
        out.append(t.title);
    return out;
}

QStringList storedTitles()
{
    const auto data = AppContext::current().defaults().data(RecentlyPlayedManager::kStorageKey);
    if (!data)
        return {"<absent>"};
    const auto decoded = RecentlyPlayedManager::decode(*data);
    return decoded ? titles(*decoded) : QStringList{"<undecodable>"};
}

struct RecentlyPlayed : ::testing::Test {
    std::optional<TestContext> test{std::in_place};
    RecentlyPlayedManager& manager() { return RecentlyPlayedManager::shared(); }
    void restart()
    {
        test.reset();
        test.emplace();
    }
};

TEST_F(RecentlyPlayed, RecordsNewestFirstAndSkipsARepeatOfTheNewest)
{
    QSignalSpy spy(&manager(), &RecentlyPlayedManager::tracksChanged);
    manager().record("A", "Band", "One", "appleMusic");
    manager().record("A", "Band", "Other album", "spotify"); // same title and artist
    manager().record("B", "Band", "", "spotify");
    manager().record("A", "Band", "One", "appleMusic");
    manager().record("A", "Other", "One", "appleMusic");
    EXPECT_EQ(titles(manager().tracks()), QStringList({"A", "A", "B", "A"}));
    EXPECT_EQ(manager().tracks()[0].artist, "Other");
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(storedTitles(), titles(manager().tracks()));
}

TEST_F(RecentlyPlayed, EmptyAndIdleTitlesLeaveListAndStorageAlone)
{
    manager().record("", "Band", "", "spotify");
    manager().record("Not Playing", "", "", "appleMusic");
    EXPECT_TRUE(manager().tracks().isEmpty());
    EXPECT_EQ(storedTitles(), QStringList({"<absent>"}));
}

TEST_F(RecentlyPlayed, KeepsTwelveAndSurvivesARestart)
{
    for (int i = 1; i <= 13; ++i)
        manager().record(QString::number(i), "Band", "Album", "spotify");
    ASSERT_EQ(manager().tracks().size(), 12);
    EXPECT_EQ(manager().tracks().first().title, "13");
    EXPECT_EQ(manager().tracks().last().title, "2");
    const QList<PlayedTrack> before = manager().tracks();

    restart();
    ASSERT_EQ(manager().tracks().size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(manager().tracks()[i].title, before[i].title);
        EXPECT_EQ(manager().tracks()[i].source, before[i].source);
        EXPECT_EQ(manager().tracks()[i].playedAt, before[i].playedAt);
    }
}

TEST_F(RecentlyPlayed, ALongStoredListLoadsWholeAndIsCutAtTheNextRecording)
{
    QList<PlayedTrack> stored;
    for (int i = 0; i < 20; ++i)
        stored.append(
            {QString::number(i), "Band", "", QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC), "appleMusic"});
    test->context().defaults().setData(RecentlyPlayedManager::kStorageKey, RecentlyPlayedManager::encode(stored));
    EXPECT_EQ(manager().tracks().size(), 20);
    manager().record("New", "Band", "", "spotify");
    EXPECT_EQ(manager().tracks().size(), 12);
    EXPECT_EQ(storedTitles().size(), 12);
}

TEST_F(RecentlyPlayed, ClearStoresAnEmptyArray)
{
    manager().record("A", "Band", "", "spotify");
    manager().clear();
    EXPECT_TRUE(manager().tracks().isEmpty());
    EXPECT_EQ(test->context().defaults().data(RecentlyPlayedManager::kStorageKey), QByteArray("[]"));
}

TEST_F(RecentlyPlayed, StoredDatesCountFromTwoThousandOne)
{
    test->clock().setWall(QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30, 500), Qt::UTC));
    manager().record("A", "Band", "L", "spotify");
    const QJsonArray array =
        QJsonDocument::fromJson(*test->context().defaults().data(RecentlyPlayedManager::kStorageKey)).array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject entry = array[0].toObject();
    EXPECT_DOUBLE_EQ(entry["playedAt"].toDouble(), 90.5);
    EXPECT_EQ(entry.keys(), QStringList({"album", "artist", "playedAt", "source", "title"}));
}

struct StoredCase {
    const char* json;
    int loaded; // -1: undecodable
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.json; }

struct StoredData : ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredData, DecodesOnlyCompleteEntries)
{
    const auto decoded = RecentlyPlayedManager::decode(QByteArray(GetParam().json));
    EXPECT_EQ(decoded ? int(decoded->size()) : -1, GetParam().loaded) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredData,
    ::testing::Values(
        StoredCase{R"([{"title":"A","artist":"B","album":"","playedAt":1.5,"source":"spotify","extra":1}])", 1},
        StoredCase{R"([{"title":"A","artist":"B","playedAt":1.5,"source":"spotify"}])", -1},
        StoredCase{R"([{"title":"A","artist":"B","album":"","playedAt":"1.5","source":"spotify"}])", -1},
        StoredCase{R"([{"title":"A","artist":"B","album":"","playedAt":1e300,"source":"spotify"}])", 1},
        StoredCase{R"({"title":"A"})", -1}, StoredCase{"[]", 0}, StoredCase{"not json", -1}));

TEST_F(RecentlyPlayed, UndecodableStorageStartsEmptyAndIsOverwritten)
{
    test->context().defaults().setData(RecentlyPlayedManager::kStorageKey, "{broken");
    EXPECT_TRUE(manager().tracks().isEmpty());
    manager().record("A", "Band", "", "spotify");
    EXPECT_EQ(storedTitles(), QStringList({"A"}));
}

} // namespace
