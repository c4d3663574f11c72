#include "online/AppleMusicLyricsService.h"
#include "platform/DebugLog.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TimeCase {
    const char* text;
    std::optional<double> expected;
};

TEST(TtmlTime, ReadsClockAndOffsetValues)
{
    const TimeCase cases[] = {
        {"12.5s", 12.5},
        {"1:02.5", 62.5},
        {"01:02:03.25", 3723.25},
        {"00:01:02.5s", 62.5},
        {"1::30", 90},
        {"7", 7},
        {"-1:30", -30},
        {"1:2:3:4", std::nullopt},
        {"1.5:30", std::nullopt},
        {"12.5ms", std::nullopt},
        {"", std::nullopt},
        {"s", std::nullopt},
        {" 12", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const TimeCase& c : cases) {
        const std::optional<double> actual = AppleMusicLyricsService::parseTime(QString::fromUtf8(c.text));
        ASSERT_EQ(actual.has_value(), c.expected.has_value()) << c.text;
        if (actual) {
            EXPECT_DOUBLE_EQ(*actual, *c.expected) << c.text;
        }
    }
    EXPECT_FALSE(AppleMusicLyricsService::parseTime(std::nullopt));
}

struct TtmlParsing : ::testing::Test {
    TestContext test;

    std::optional<QList<SyncedLyric>> parse(const QString& body)
    {
        return AppleMusicLyricsService::shared().parseTTML(body);
    }

    QString log()
    {
        QFile file(DebugLog::defaultPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(TtmlParsing, LinesKeepTextAndTimedWords)
{
    const auto lines = parse(QStringLiteral("<tt><body><div>"
                                            "<p begin=\"00:10.5\"><span begin=\"10.5s\" end=\"11s\">Hello</span> <span "
                                            "begin=\"11\" end=\"12\"> world </span></p>"
                                            "<p begin=\"3s\">Plain &amp; simple\nline</p>"
                                            "<p>  \n\t </p>"
                                            "<p><span begin=\"1\">untimed</span> rest</p>"
                                            "</div></body></tt>"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3);

    const SyncedLyric& timed = (*lines)[0];
    EXPECT_DOUBLE_EQ(timed.time, 10.5);
    EXPECT_EQ(timed.text, QStringLiteral("Hello  world"));
    ASSERT_TRUE(timed.words);
    EXPECT_EQ(*timed.words, (QList<LyricWord>{{10.5, 11, QStringLiteral("Hello")}, {11, 12, QStringLiteral("world")}}));

    // Document order, not sorted; line feeds become spaces.
    EXPECT_DOUBLE_EQ((*lines)[1].time, 3);
    EXPECT_EQ((*lines)[1].text, QStringLiteral("Plain & simple line"));
    EXPECT_FALSE((*lines)[1].words);

    // Missing "begin" is time 0; a span without "end" is plain text.
    EXPECT_DOUBLE_EQ((*lines)[2].time, 0);
    EXPECT_EQ((*lines)[2].text, QStringLiteral("untimed rest"));
    EXPECT_FALSE((*lines)[2].words);
}

TEST_F(TtmlParsing, NestedTimedSpanStartsANewWord)
{
    const auto lines = parse(QStringLiteral("<tt><p begin=\"1\"><span begin=\"1\" end=\"3\">lost <span begin=\"2\" "
                                            "end=\"3\">kept</span> after</span></p></tt>"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1);
    EXPECT_EQ((*lines)[0].text, QStringLiteral("kept after"));
    EXPECT_EQ((*lines)[0].words, (QList<LyricWord>{{2, 3, QStringLiteral("kept")}}));
}

TEST_F(TtmlParsing, DocumentsWithoutLinesGiveNone)
{
    EXPECT_FALSE(parse(QStringLiteral("<tt><body><div>text</div></body></tt>")));
    EXPECT_FALSE(parse(QStringLiteral("<tt><p> </p><p/></tt>")));
    EXPECT_FALSE(parse(QStringLiteral("<tt:tt><tt:p begin=\"1\">prefixed</tt:p></tt:tt>")));
    EXPECT_EQ(log(), QString()) << "only a parser failure is logged";
}

TEST_F(TtmlParsing, MalformedXmlGivesNoneAndLogsOnce)
{
    EXPECT_FALSE(parse(QStringLiteral("<tt><p begin=\"1\">line</p><p>")));
    EXPECT_EQ(log().count(QStringLiteral("AMLyrics: XMLParser failed: ")), 1);
    EXPECT_FALSE(AppleMusicLyricsService::shared().fetch(QStringLiteral("Song"), QStringLiteral("Band"), QString()));
    EXPECT_FALSE(AppleMusicLyricsService::isEnabled);
}

} // namespace
