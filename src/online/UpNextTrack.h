#pragma once

#include <QString>

// One entry of a player's "Up Next" list. Both the streaming service's queue
// and the Music app's playlist give these, so it sits below both.
struct UpNextTrack {
    QString title;
    QString artist;
    qint64 playlistIndex = 0; // 1-based

    friend bool operator==(const UpNextTrack&, const UpNextTrack&) = default;
};
