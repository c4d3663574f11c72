#include "online/AppleMusicLyricsService.h"
#include "online/LyricsService.h"
#include "online/SpotifyAPI.h"
#include "support/TestContext.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every reader that takes lyric lines or queue texts from outside, fed one
// text and giving back what it kept of it.
struct Reader {
    const char* name;
    std::function<QString(const QString&)> read;
};

QString lrcLine(const QString& text)
{
    const QList<SyncedLyric> lines = LyricsService::parseSyncedLyrics(QStringLiteral("[00:01]") + text + '\n');
    return lines.size() == 1 ? lines[0].text : QStringLiteral("<no line>");
}

QString ttmlLine(const QString& text)
{
    const auto lines =
        AppleMusicLyricsService::shared().parseTTML(QStringLiteral("<tt><p begin=\"1\">%1</p></tt>").arg(text));
    return lines && lines->size() == 1 ? (*lines)[0].text : QStringLiteral("<no line>");
}

QString ttmlWord(const QString& text)
{
    const auto lines = AppleMusicLyricsService::shared().parseTTML(
        QStringLiteral("<tt><p begin=\"1\"><span begin=\"1\" end=\"2\">%1</span></p></tt>").arg(text));
    if (!lines || lines->size() != 1 || !(*lines)[0].words || (*lines)[0].words->size() != 1)
        return QStringLiteral("<no word>");
    return (*lines)[0].words->first().text;
}

// Plain lyrics are cut line by line; both lines must come back alike.
QString plainLines(const QString& text)
{
    const Lyrics lyrics = LyricsService::parseAPIResponse(
        QJsonObject{{QStringLiteral("plainLyrics"), text + QStringLiteral("\r\n") + text}}, QStringLiteral("Song"),
        QStringLiteral("Band"));
    const QStringList lines = lyrics.plain.value_or(QString()).split(QStringLiteral("\r\n"));
    return lines.size() == 2 && lines[0] == lines[1] ? lines[0] : QStringLiteral("<lines differ>");
}

SpotifyAPI::UpNextTrack queued(const QString& text)
{
    const QJsonObject entry{{QStringLiteral("name"), text},
                            {QStringLiteral("artists"), QJsonArray{QJsonObject{{QStringLiteral("name"), text}}}}};
    const QList<SpotifyAPI::UpNextTrack> tracks = SpotifyAPI::parseQueue(QJsonArray{entry});
    return tracks.size() == 1 ? tracks[0] : SpotifyAPI::UpNextTrack{};
}

TEST(OutsideTextLimits, LyricLinesAndQueueTextsAreCutWhereTheyAreRead)
{
    TestContext test;
    const QString a999(999, QLatin1Char('a'));
    // A thumbs-up with a skin-tone modifier: one character of four units.
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    struct Case {
        const char* label;
        QString text;
        QString kept;
    };
    const Case cases[] = {
        {"a short line", QStringLiteral("Blue Hour"), QStringLiteral("Blue Hour")},
        {"5,000 characters", QString(5000, QLatin1Char('x')), QString(1000, QLatin1Char('x'))},
        {"an emoji with a modifier across the limit", a999 + thumbs + QStringLiteral("tail"), a999},
        {"a combining accent across the limit", a999 + QStringLiteral("e\u0301z"), a999},
        {"a combining accent ending at the limit", QString(998, QLatin1Char('a')) + QStringLiteral("e\u0301z"),
         QString(998, QLatin1Char('a')) + QStringLiteral("e\u0301")},
    };
    const Reader readers[] = {
        {"LRC line", lrcLine},
        {"TTML line", ttmlLine},
        {"TTML word", ttmlWord},
        {"plain lyrics", plainLines},
        {"queue title", [](const QString& text) { return queued(text).title; }},
        {"queue artist", [](const QString& text) { return queued(text).artist; }},
    };
    for (const Reader& reader : readers)
        for (const Case& c : cases)
            EXPECT_EQ(reader.read(c.text), c.kept) << reader.name << ": " << c.label;
}

} // namespace
