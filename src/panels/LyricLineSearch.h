#pragma once

#include "online/SyncedLyric.h"

#include <QList>
#include <QString>

// Which synced lyric line belongs to a playback position, for the views that
// show lyrics along with the song.
namespace LyricLineSearch {

// The last line whose time is at or before `elapsed` (no lead time), found by
// binary search over lines in ascending time: -1 before the first line; of
// lines with equal times the last one wins. A position that is not a number
// counts as 0. Lines out of order give some index in range, never more.
int activeIndex(const QList<SyncedLyric>& lines, double elapsed);
// The text of the line at `index`, "♪" for an empty one, `fallback` for an
// index outside the list.
QString lineText(int index, const QList<SyncedLyric>& lines, const QString& fallback);

} // namespace LyricLineSearch
