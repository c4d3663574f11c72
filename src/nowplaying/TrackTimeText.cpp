#include "nowplaying/TrackTimeText.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any track, still well inside a signed 64-bit integer.
constexpr double kLongestSeconds = 9.0e18;

qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || !(seconds > 0))
        return 0; // NaN, both infinities and every negative time
    return static_cast<qint64>(std::min(std::trunc(seconds), kLongestSeconds));
}

} // namespace

namespace TrackTimeText {

QString minutesSeconds(double seconds)
{
    const qint64 whole = wholeSeconds(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString remaining(double duration, double elapsed)
{
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(elapsed))
        return QString();
    return QLatin1Char('-') + minutesSeconds(std::max(0.0, duration - elapsed));
}

} // namespace TrackTimeText
