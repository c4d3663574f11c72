#pragma once

#include "online/LyricWord.h"

#include <QList>
#include <QString>

#include <optional>

// One timed line; `text` may be empty. Lines from LRC text never carry words.
struct SyncedLyric {
    double time = 0;
    QString text;
    std::optional<QList<LyricWord>> words;

    friend bool operator==(const SyncedLyric&, const SyncedLyric&) = default;
};
