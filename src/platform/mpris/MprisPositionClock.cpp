#include "platform/mpris/MprisPositionClock.h"

#include "platform/Clock.h"

#include <algorithm>

MprisPositionClock::MprisPositionClock(const Clock& clock)
    : clock_(clock)
{}

double MprisPositionClock::at(double now) const
{
    return anchorSeconds_ + (playing_ ? rate_ * (now - anchorTime_) : 0.0);
}

double MprisPositionClock::reckon(const QString& owner, const MprisPlayerState& state)
{
    const double now = clock_.now();
    const QString key = state.track.key();
    const bool sameTrack = owner_ == owner && trackKey_ == key;
    const double reckoned = sameTrack ? at(now) : 0.0;
    std::optional<double> reported;
    if (state.positionUs && *state.positionUs >= 0)
        reported = static_cast<double>(*state.positionUs) / 1e6;

    double position = reported.value_or(reckoned);
    // A position stuck at 0 while the same track went on is no position.
    if (reported && *reported == 0.0 && sameTrack && reckoned > 0.0)
        position = reckoned;
    if (state.track.lengthUs && *state.track.lengthUs > 0)
        position = std::min(position, static_cast<double>(*state.track.lengthUs) / 1e6);

    owner_ = owner;
    trackKey_ = key;
    anchorSeconds_ = position;
    anchorTime_ = now;
    playing_ = state.isPlaying();
    rate_ = state.rate;
    return position;
}

void MprisPositionClock::anchor(const QString& owner, double seconds, std::optional<bool> playing)
{
    if (owner_ != owner)
        return;
    anchorSeconds_ = seconds;
    anchorTime_ = clock_.now();
    if (playing)
        playing_ = *playing;
}

void MprisPositionClock::seeked(const QString& sender, qint64 positionUs)
{
    // Only the player itself may say where it is.
    if (positionUs < 0)
        return;
    anchor(sender, static_cast<double>(positionUs) / 1e6);
}

void MprisPositionClock::forgetTrack() { trackKey_.clear(); }
