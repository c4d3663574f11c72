#pragma once

#include "nowplaying/NowPlayingService.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// Pure readings of what the two players say: a poll answer and a playback
// notification's user information. The per-player differences (keys, units,
// which field holds the artwork address) are rows of one table; outside
// text is cut where it enters.
namespace PlayerReadings {

struct PollReading {
    QString title;
    QString artist;
    QString album;
    double duration = 0; // seconds
    double elapsed = 0; // seconds
    bool playing = false;
    // The player's own artwork address; empty when it gave none.
    QString artworkAddress;
};

// Nothing for "STOPPED" or an answer of fewer than six fields; a numeric
// field that is not a whole C-locale number reads as 0.
std::optional<PollReading> readPoll(NowPlayingService::Player player, const QString& answer);

struct NotificationReading {
    // "Stopped" when the state is missing or not text.
    QString state;
    // Each missing, or not text, as nothing.
    std::optional<QString> name;
    std::optional<QString> artist;
    std::optional<QString> album;
    // Milliseconds; missing, non-numeric and non-finite values as nothing.
    std::optional<double> totalMs;
    // Seconds; only the players that send one.
    std::optional<double> position;
    QString artworkAddress;
};

NotificationReading readNotification(NowPlayingService::Player player, const QVariantMap& userInfo);

} // namespace PlayerReadings
