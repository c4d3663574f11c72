#pragma once

#include "online/SyncedLyric.h"

#include <QList>
#include <QString>

#include <optional>

// The lyrics of one track, under the title and artist they were requested for.
// A miss is an empty value: no lines, no plain text.
struct Lyrics {
    QString trackTitle;
    QString artist;
    QList<SyncedLyric> synced; // ascending time
    std::optional<QString> plain;

    bool hasSynced() const { return !synced.isEmpty(); }
    bool isEmpty() const { return synced.isEmpty() && (!plain || plain->isEmpty()); }

    friend bool operator==(const Lyrics&, const Lyrics&) = default;
};
