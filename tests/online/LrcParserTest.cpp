#include "online/Lyrics.h"
#include "online/LyricsService.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace {

using Entries = std::vector<std::pair<double, QString>>;

Entries parsed(const QString& text)
{
    Entries out;
    for (const SyncedLyric& line : LyricsService::parseSyncedLyrics(text)) {
        EXPECT_FALSE(line.words.has_value());
        out.emplace_back(line.time, line.text);
    }
    return out;
}

struct LrcCase {
    const char* name;
    QString text;
    Entries expected;
};

class LrcParsing : public ::testing::TestWithParam<LrcCase> {};

TEST_P(LrcParsing, ReadsStampsAndText)
{
    const Entries actual = parsed(GetParam().text);
    ASSERT_EQ(actual.size(), GetParam().expected.size()) << GetParam().name;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].first, GetParam().expected[i].first) << GetParam().name << " #" << i;
        EXPECT_EQ(actual[i].second, GetParam().expected[i].second) << GetParam().name << " #" << i;
    }
}

const QString kHuge = QStringLiteral("[999999999999999999:00]x");

INSTANTIATE_TEST_SUITE_P(
    Stamps, LrcParsing,
    ::testing::Values(
        LrcCase{"empty", QString(), {}}, LrcCase{"no stamps", QStringLiteral("just words\nmore"), {}},
        LrcCase{"fraction", QStringLiteral("[01:02.5]Hello"), {{62.5, QStringLiteral("Hello")}}},
        LrcCase{"two digit fraction", QStringLiteral("[01:02.50]a"), {{62.5, QStringLiteral("a")}}},
        LrcCase{"leading zero fraction", QStringLiteral("[01:02.05]a"), {{62.05, QStringLiteral("a")}}},
        LrcCase{"no fraction", QStringLiteral("[1:2]a"), {{62, QStringLiteral("a")}}},
        LrcCase{"milliseconds", QStringLiteral("[00:12.345]a"), {{12.345, QStringLiteral("a")}}},
        LrcCase{"unreadable fraction", QStringLiteral("[00:12.3x]a"), {{12, QStringLiteral("a")}}},
        LrcCase{"three second pieces", QStringLiteral("[00:12.1.2]a"), {{12, QStringLiteral("a")}}},
        LrcCase{"only seconds piece", QStringLiteral("[00:.5]a"), {{5, QStringLiteral("a")}}},
        LrcCase{"empty pieces dropped", QStringLiteral("[00::12]a"), {{12, QStringLiteral("a")}}},
        LrcCase{"three colon pieces", QStringLiteral("[00:12:34]a\n[00:01]next"), {{1, QStringLiteral("next")}}},
        LrcCase{"dots only", QStringLiteral("[00:.]a"), {}},
        LrcCase{"metadata tag", QStringLiteral("[offset:500]\n[ar:Band]\n[00:03]x"), {{3, QStringLiteral("x")}}},
        LrcCase{"minutes overflow", kHuge, {}}, LrcCase{"only stamp", QStringLiteral("[00:12]"), {{12, QString()}}},
        LrcCase{"unclosed", QStringLiteral("[00:12"), {}},
        // A bracket carrying a combining mark is another character.
        LrcCase{"accented close bracket", QStringLiteral("[00:12]\u0301x"), {}},
        LrcCase{"accented close then plain", QStringLiteral("[00:1]\u0301]x"), {}},
        LrcCase{
            "accented open bracket", QStringLiteral("[00:01][\u030100:02]x"), {{1, QStringLiteral("[\u030100:02]x")}}},
        LrcCase{"blank before stamp", QStringLiteral(" [00:01]x"), {}},
        LrcCase{"blank between stamps", QStringLiteral("[00:01.00] [00:02.00]x"), {{1, QStringLiteral("[00:02.00]x")}}},
        LrcCase{"bad second stamp", QStringLiteral("[00:05.00][xx]rest"), {{5, QStringLiteral("[xx]rest")}}},
        LrcCase{"blanks trimmed, tab and nbsp", QStringLiteral("[00:01]\t\u00a0 hi \t"), {{1, QStringLiteral("hi")}}},
        LrcCase{"multiple stamps sort",
                QStringLiteral("[00:10.00][00:20.00]Chorus\n[00:15.00]Verse"),
                {{10, QStringLiteral("Chorus")}, {15, QStringLiteral("Verse")}, {20, QStringLiteral("Chorus")}}},
        LrcCase{"equal stamps keep order",
                QStringLiteral("[00:05]b\n[00:01]first\n[00:05]c"),
                {{1, QStringLiteral("first")}, {5, QStringLiteral("b")}, {5, QStringLiteral("c")}}},
        LrcCase{"CR LF ends a line",
                QStringLiteral("[00:01][00:02]a\r\n[00:03]b\r\n"),
                {{1, QStringLiteral("a")}, {2, QStringLiteral("a")}, {3, QStringLiteral("b")}}},
        LrcCase{"lone CR ends a line",
                QStringLiteral("[00:02]b\r[00:01]a\r"),
                {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}}},
        LrcCase{
            "mixed line ends and empty lines",
            QStringLiteral("[00:01]a\r\n\r\n[00:02]b\n\r[00:03]c\r\r\n[00:04]d"),
            {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}, {4, QStringLiteral("d")}}},
        LrcCase{"a blank before the CR is trimmed", QStringLiteral("[00:01]a \r\n"), {{1, QStringLiteral("a")}}},
        LrcCase{"lone LF lines with empty pieces",
                QStringLiteral("\n\n[00:02]b\n\n[00:01]a\n"),
                {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}}}),
    [](const ::testing::TestParamInfo<LrcCase>& param) {
        std::string name;
        for (const char* c = param.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(LrcParsingLineEnds, AWholeSongSavedWithCrLfGivesOneEntryPerLineAndNoCarriageReturns)
{
    QString song;
    for (int line = 0; line < 10000; ++line)
        song +=
            QStringLiteral("[%1:%2.00]line %3\r\n").arg(line / 60).arg(line % 60, 2, 10, QLatin1Char('0')).arg(line);
    const QList<SyncedLyric> entries = LyricsService::parseSyncedLyrics(song);
    ASSERT_EQ(entries.size(), 10000);
    EXPECT_EQ(entries[9999].time, 9999.0);
    EXPECT_EQ(entries[9999].text, QStringLiteral("line 9999"));
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                             [](const SyncedLyric& entry) { return entry.text.contains(QLatin1Char('\r')); }));
}

TEST(LyricsModel, EmptinessAndEquality)
{
    Lyrics lyrics{QStringLiteral("Song"), QStringLiteral("Band"), {}, std::nullopt};
    EXPECT_TRUE(lyrics.isEmpty());
    EXPECT_FALSE(lyrics.hasSynced());
    lyrics.plain = QString();
    EXPECT_TRUE(lyrics.isEmpty());
    lyrics.plain = QStringLiteral("  ");
    EXPECT_FALSE(lyrics.isEmpty()) << "blank plain text is still text";

    Lyrics other = lyrics;
    EXPECT_EQ(lyrics, other);
    other.synced.append(SyncedLyric{1, QStringLiteral("x"), std::nullopt});
    EXPECT_TRUE(other.hasSynced());
    EXPECT_NE(lyrics, other);
    Lyrics withWords = other;
    withWords.synced[0].words = QList<LyricWord>{};
    EXPECT_NE(other, withWords) << "no words differs from an empty word list";
}

} // namespace
