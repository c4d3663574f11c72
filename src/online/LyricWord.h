#pragma once

#include <QString>

// One timed word of a line, in seconds from the start of the track.
struct LyricWord {
    double start = 0;
    double end = 0;
    QString text;

    friend bool operator==(const LyricWord&, const LyricWord&) = default;
};
