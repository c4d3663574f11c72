// TTML documents of any bytes: none, or lines with finite times, texts
// trimmed to one line, and only words with text.
#include "FuzzChecks.h"
#include "FuzzContext.h"
#include "FuzzTarget.h"

#include "online/AppleMusicLyricsService.h"
#include "online/LrcParser.h"
#include "online/LyricText.h"

#include <cmath>

ORVELLA_FUZZ_TARGET(ttml)
{
    // The parser writes its failures to the debug log.
    FuzzContext context;
    const QString document = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const std::optional<QList<SyncedLyric>> lines = AppleMusicLyricsService::shared().parseTTML(document);
    FUZZ_CHECK(!lines || !lines->isEmpty(), QStringLiteral("an empty list instead of none"));
    for (const SyncedLyric& line : lines.value_or(QList<SyncedLyric>())) {
        FUZZ_CHECK(std::isfinite(line.time), quoted(line.text));
        FUZZ_CHECK(!line.text.contains(QLatin1Char('\n')), quoted(line.text));
        FUZZ_CHECK(LyricText::trimBlanks(line.text) == line.text, quoted(line.text));
        FUZZ_CHECK(!line.text.isEmpty() || line.words, QStringLiteral("an empty line without words"));
        if (!line.words)
            continue;
        FUZZ_CHECK(!line.words->isEmpty(), QStringLiteral("an empty word list instead of none"));
        for (const LyricWord& word : *line.words) {
            FUZZ_CHECK(std::isfinite(word.start) && std::isfinite(word.end), quoted(word.text));
            FUZZ_CHECK(!word.text.isEmpty() && word.text.trimmed() == word.text, quoted(word.text));
        }
    }

    // The whole input as one time value, too.
    if (const std::optional<double> seconds = AppleMusicLyricsService::parseTime(document))
        FUZZ_CHECK(std::isfinite(*seconds), quoted(document));
}
