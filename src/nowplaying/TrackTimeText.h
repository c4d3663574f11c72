#pragma once

#include <QString>

// Track times as the panels show them: whole minutes, unpadded, then the
// seconds as two digits ("0:00", "1:15", "62:05"). A time that is not a
// number, infinite or negative shows as 0:00; a huge one is clamped before it
// becomes an integer, so no input is undefined behaviour.
namespace TrackTimeText {

// The time cut to whole seconds toward zero.
QString minutesSeconds(double seconds);
// "-m:ss" of what is left of the track; empty while the length is unknown
// (0 or less, or not a number) or the position is not a number.
QString remaining(double duration, double elapsed);

} // namespace TrackTimeText
