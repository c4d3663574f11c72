#include "online/LrcParser.h"

#include "online/LyricText.h"
#include "platform/OutsideText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace LrcParser {

namespace {

// Splits at ":" or "." and drops empty pieces.
QList<QStringView> pieces(QStringView text, QChar separator)
{
    QList<QStringView> out;
    for (QStringView piece : text.split(separator))
        if (!piece.isEmpty())
            out.append(piece);
    return out;
}

std::optional<double> stampTime(QStringView stamp)
{
    const QList<QStringView> parts = pieces(stamp, QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<qint64> minutes = LyricText::wholeNumber(parts[0]);
    if (!minutes)
        return std::nullopt;
    const QList<QStringView> secondsParts = pieces(parts[1], QLatin1Char('.'));
    if (secondsParts.isEmpty())
        return std::nullopt;
    const std::optional<qint64> seconds = LyricText::wholeNumber(secondsParts[0]);
    if (!seconds)
        return std::nullopt;
    double fraction = 0;
    if (secondsParts.size() == 2) {
        if (const std::optional<qint64> digits = LyricText::wholeNumber(secondsParts[1]))
            fraction = double(*digits) / std::pow(10.0, double(secondsParts[1].size()));
    }
    qint64 whole = 0;
    if (__builtin_mul_overflow(*minutes, qint64(60), &whole) || __builtin_add_overflow(whole, *seconds, &whole))
        return std::nullopt;
    return fraction + double(whole);
}

// True when the code unit at `index` is a whole user-perceived character.
bool isWholeCharacter(QTextBoundaryFinder& graphemes, qsizetype index)
{
    graphemes.setPosition(index + 1);
    return graphemes.isAtBoundary();
}

void parseLine(QStringView line, QList<SyncedLyric>& entries)
{
    const QString owned = line.toString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, owned);
    QList<double> times;
    qsizetype cursor = 0;
    while (cursor < line.size()) {
        if (line[cursor] != QLatin1Char('[') || !isWholeCharacter(graphemes, cursor))
            break;
        qsizetype close = cursor + 1;
        while (close < line.size() && !(line[close] == QLatin1Char(']') && isWholeCharacter(graphemes, close)))
            ++close;
        if (close >= line.size())
            break;
        const std::optional<double> time = stampTime(line.sliced(cursor + 1, close - cursor - 1));
        if (!time)
            break;
        times.append(*time);
        cursor = close + 1;
    }
    if (times.isEmpty())
        return;
    const QString text = OutsideText::cut(LyricText::trimBlanks(line.sliced(cursor)));
    for (double time : times)
        entries.append(SyncedLyric{time, text, std::nullopt});
}

} // namespace

QList<SyncedLyric> parse(const QString& text)
{
    QList<SyncedLyric> entries;
    // Lines end at LF, CR LF or a lone CR, whichever the file was saved with.
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        const bool lineEnd = !atEnd && (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r'));
        if (!atEnd && !lineEnd)
            continue;
        parseLine(QStringView(text).sliced(lineStart, i - lineStart), entries);
        if (!atEnd && text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        lineStart = i + 1;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SyncedLyric& a, const SyncedLyric& b) { return a.time < b.time; });
    return entries;
}

} // namespace LrcParser
