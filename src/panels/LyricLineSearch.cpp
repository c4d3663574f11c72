#include "panels/LyricLineSearch.h"

#include <cmath>

namespace LyricLineSearch {

int activeIndex(const QList<SyncedLyric>& lines, double elapsed)
{
    const double e = std::isnan(elapsed) ? 0.0 : elapsed;
    qsizetype low = 0;
    qsizetype high = lines.size() - 1;
    qsizetype found = -1;
    while (low <= high) {
        const qsizetype mid = low + (high - low) / 2;
        if (lines[mid].time > e) {
            high = mid - 1;
        } else {
            found = mid;
            low = mid + 1;
        }
    }
    return int(found);
}

QString lineText(int index, const QList<SyncedLyric>& lines, const QString& fallback)
{
    if (index < 0 || index >= lines.size())
        return fallback;
    const QString& text = lines[index].text;
    return text.isEmpty() ? QStringLiteral("♪") : text;
}

} // namespace LyricLineSearch
