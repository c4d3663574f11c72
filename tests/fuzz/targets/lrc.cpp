// LRC text of any bytes: the lines come out sorted, with finite times,
// trimmed texts and no word timings.
#include "FuzzChecks.h"
#include "FuzzTarget.h"

#include "online/LrcParser.h"
#include "online/LyricText.h"
#include "online/LyricsService.h"

#include <cmath>

ORVELLA_FUZZ_TARGET(lrc)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<SyncedLyric> lines = LyricsService::parseSyncedLyrics(text);

    FUZZ_CHECK(lines.size() <= text.count(QLatin1Char('[')), QStringLiteral("%1 lines").arg(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SyncedLyric& line = lines[i];
        FUZZ_CHECK(std::isfinite(line.time), QStringLiteral("line %1").arg(i));
        FUZZ_CHECK(i == 0 || lines[i - 1].time <= line.time,
                   QStringLiteral("line %1 at %2 after %3").arg(i).arg(line.time).arg(lines[i - 1].time));
        FUZZ_CHECK(!line.words, QStringLiteral("line %1 has words").arg(i));
        FUZZ_CHECK(LyricText::trimBlanks(line.text) == line.text, quoted(line.text));
    }
    FUZZ_CHECK(LyricsService::parseSyncedLyrics(text) == lines, QStringLiteral("a second parse differs"));
}
