#pragma once

#include "platform/mpris/MprisPlayerState.h"

#include <QString>

#include <optional>

class Clock;

// Our own reckoning of where one player is, for players that report no
// position or keep reporting 0 while the track plays on. It follows one
// owner on the bus; news from any other owner leaves it alone.
class MprisPositionClock final {
public:
    explicit MprisPositionClock(const Clock& clock);

    // The position to give for the player's state now, which becomes the new anchor.
    double reckon(const QString& owner, const MprisPlayerState& state);
    // Where the player is now, after a command.
    void anchor(const QString& owner, double seconds, std::optional<bool> playing = {});
    // The player's Seeked signal, as sent by sender.
    void seeked(const QString& sender, qint64 positionUs);
    // The track may start over under the same key; take its position afresh.
    void forgetTrack();

private:
    double at(double now) const;

    const Clock& clock_;
    QString owner_;
    QString trackKey_;
    double anchorSeconds_ = 0;
    double anchorTime_ = 0;
    bool playing_ = false;
    double rate_ = 1.0;
};
