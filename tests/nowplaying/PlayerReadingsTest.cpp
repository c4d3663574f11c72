#include "nowplaying/PlayerReadings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using Player = NowPlayingService::Player;
using PlayerReadings::NotificationReading;
using PlayerReadings::PollReading;

QString answer(const QStringList& fields) { return fields.join(QStringLiteral("|||")); }

struct PollRow {
    const char* name;
    Player player;
    QString answer;
    std::optional<PollReading> expected;
};

void PrintTo(const PollRow& row, std::ostream* out) { *out << row.name; }

PollReading reading(double duration, double elapsed, bool playing, QString artwork = {})
{
    return {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), duration, elapsed, playing,
            std::move(artwork)};
}

class ReadPollTest : public ::testing::TestWithParam<PollRow> {};

TEST_P(ReadPollTest, ReadsTheAnswer)
{
    const PollRow& row = GetParam();
    const std::optional<PollReading> read = PlayerReadings::readPoll(row.player, row.answer);
    ASSERT_EQ(read.has_value(), row.expected.has_value());
    if (!read)
        return;
    EXPECT_EQ(read->title, row.expected->title);
    EXPECT_EQ(read->artist, row.expected->artist);
    EXPECT_EQ(read->album, row.expected->album);
    EXPECT_DOUBLE_EQ(read->duration, row.expected->duration);
    EXPECT_DOUBLE_EQ(read->elapsed, row.expected->elapsed);
    EXPECT_EQ(read->playing, row.expected->playing);
    EXPECT_EQ(read->artworkAddress, row.expected->artworkAddress);
}

const QString kCover = QStringLiteral("https://covers.example/1.jpg");

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadPollTest,
    ::testing::Values(PollRow{"MusicInSeconds", Player::appleMusic,
                              answer({"Song", "Band", "Album", "240.5", "12.25", "true", "4711", kCover}),
                              reading(240.5, 12.25, true, kCover)},
                      PollRow{"SpotifyDurationInMilliseconds", Player::spotify,
                              answer({"Song", "Band", "Album", "240500", "12.25", "false", kCover}),
                              reading(240.5, 12.25, false, kCover)},
                      PollRow{"MusicWithoutItsCoverField", Player::appleMusic,
                              answer({"Song", "Band", "Album", "100", "1", "true", "4711"}), reading(100, 1, true)},
                      PollRow{"SpotifyWithoutItsArtworkField", Player::spotify,
                              answer({"Song", "Band", "Album", "1000", "1", "true"}), reading(1, 1, true)},
                      PollRow{"TextWhereANumberBelongs", Player::appleMusic,
                              answer({"Song", "Band", "Album", "long", "1,5", "true"}), reading(0, 0, true)},
                      PollRow{"NonFiniteNumbers", Player::spotify,
                              answer({"Song", "Band", "Album", "inf", "nan", "true"}), reading(0, 0, true)},
                      PollRow{"NumbersTooLargeForADouble", Player::appleMusic,
                              answer({"Song", "Band", "Album", "1e999", "-1e999", "true"}), reading(0, 0, true)},
                      PollRow{"ANumberWithBlanks", Player::appleMusic,
                              answer({"Song", "Band", "Album", " 10", "10 ", "true"}), reading(0, 0, true)},
                      PollRow{"PlayingOnlyWhenExactlyTrue", Player::appleMusic,
                              answer({"Song", "Band", "Album", "1", "0", "True"}), reading(1, 0, false)},
                      PollRow{"ShortAnswer", Player::appleMusic, answer({"Song", "Band", "Album", "1", "2"}),
                              std::nullopt},
                      PollRow{"EmptyAnswer", Player::spotify, QString(), std::nullopt},
                      PollRow{"Stopped", Player::spotify, QStringLiteral("STOPPED"), std::nullopt}),
    [](const ::testing::TestParamInfo<PollRow>& row) { return std::string(row.param.name); });

struct NotificationRow {
    const char* name;
    Player player;
    QVariantMap userInfo;
    NotificationReading expected;
};

void PrintTo(const NotificationRow& row, std::ostream* out) { *out << row.name; }

class ReadNotificationTest : public ::testing::TestWithParam<NotificationRow> {};

TEST_P(ReadNotificationTest, ReadsTheUserInformation)
{
    const NotificationRow& row = GetParam();
    const NotificationReading read = PlayerReadings::readNotification(row.player, row.userInfo);
    EXPECT_EQ(read.state, row.expected.state);
    EXPECT_EQ(read.name, row.expected.name);
    EXPECT_EQ(read.artist, row.expected.artist);
    EXPECT_EQ(read.album, row.expected.album);
    EXPECT_EQ(read.totalMs, row.expected.totalMs);
    EXPECT_EQ(read.position, row.expected.position);
    EXPECT_EQ(read.artworkAddress, row.expected.artworkAddress);
}

const QString kPlaying = QStringLiteral("Playing");
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    UserInformation, ReadNotificationTest,
    ::testing::Values(NotificationRow{"MusicTotalTimeAndNoPosition",
                                      Player::appleMusic,
                                      {{"Player State", kPlaying},
                                       {"Name", "Song"},
                                       {"Artist", "Band"},
                                       {"Album", "Album"},
                                       {"Total Time", 240500},
                                       {"Duration", 1},
                                       {"Playback Position", 3},
                                       {"Artwork URL", kCover}},
                                      {kPlaying, "Song", "Band", "Album", 240500.0, std::nullopt, kCover}},
                      NotificationRow{"SpotifyDurationAndPosition",
                                      Player::spotify,
                                      {{"Player State", kPlaying},
                                       {"Name", "Song"},
                                       {"Duration", 240500.0},
                                       {"Total Time", 1},
                                       {"Playback Position", 12.5},
                                       {"Artwork URL", kCover}},
                                      {kPlaying, "Song", std::nullopt, std::nullopt, 240500.0, 12.5, kCover}},
                      NotificationRow{"MissingFields", Player::spotify, {}, {"Stopped", {}, {}, {}, {}, {}, {}}},
                      NotificationRow{"TextWhereANumberBelongs",
                                      Player::spotify,
                                      {{"Player State", kPlaying}, {"Duration", "240500"}, {"Playback Position", "12"}},
                                      {kPlaying, {}, {}, {}, {}, {}, {}}},
                      NotificationRow{"BooleansAreNoNumbers",
                                      Player::appleMusic,
                                      {{"Player State", kPlaying}, {"Total Time", true}},
                                      {kPlaying, {}, {}, {}, {}, {}, {}}},
                      NotificationRow{
                          "NonFiniteNumbers",
                          Player::spotify,
                          {{"Player State", "Paused"}, {"Duration", kInfinity}, {"Playback Position", std::nan("")}},
                          {"Paused", {}, {}, {}, {}, {}, {}}},
                      NotificationRow{"ANumberWhereTextBelongs",
                                      Player::appleMusic,
                                      {{"Player State", 1}, {"Name", 7}, {"Artwork URL", 3}},
                                      {"Stopped", {}, {}, {}, {}, {}, {}}}),
    [](const ::testing::TestParamInfo<NotificationRow>& row) { return std::string(row.param.name); });

} // namespace
