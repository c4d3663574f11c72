#pragma once

#include "online/SyncedLyric.h"

#include <QList>
#include <QString>

#include <optional>

// The music-service lyrics source. It has no lyrics to give here; it carries
// the TTML reader for the same line and word types.
class AppleMusicLyricsService {
public:
    static constexpr bool isEnabled = false;

    static AppleMusicLyricsService& shared();

    // Always none; touches no state and may be called from any thread.
    std::optional<QList<SyncedLyric>> fetch(const QString& title, const QString& artist, const QString& album) const;

    // The document's lines in document order, or none when it cannot be read
    // or holds no line. Keeps no state; any thread.
    std::optional<QList<SyncedLyric>> parseTTML(const QString& document) const;

    // A TTML time value ("12.5s", "1:02.5", "01:02:03.25") in seconds.
    static std::optional<double> parseTime(const std::optional<QString>& text);

private:
    static void log(const QString& message);
};
