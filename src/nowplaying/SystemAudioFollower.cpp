#include "nowplaying/SystemAudioFollower.h"

namespace {

constexpr double kStickSeconds = 5.0;
constexpr double kCommandEngagementSeconds = 30.0;
constexpr double kLiveEngagementSeconds = 8.0;
constexpr double kPauseGraceSeconds = 1.5;
constexpr float kLiveThreshold = 0.02f;
constexpr int kLiveUpdatesToPlay = 6;
constexpr int kQuietUpdatesToPause = 15;

} // namespace

bool SystemAudioFollower::isAudible(float level) { return level > kLiveThreshold; }

void SystemAudioFollower::engageByCommand(double now)
{
    stickUntil_ = now + kStickSeconds;
    engagedUntil_ = now + kCommandEngagementSeconds;
}

void SystemAudioFollower::engageByLive(double now) { engagedUntil_ = now + kLiveEngagementSeconds; }

void SystemAudioFollower::noteSourcePause(double now)
{
    lastSourcePauseTime_ = now;
    engagedUntil_ = kDistantPast;
}

bool SystemAudioFollower::isStuck(double now) const { return now < stickUntil_; }

bool SystemAudioFollower::isEngaged(double now) const { return now < engagedUntil_; }

bool SystemAudioFollower::inPauseGrace(double now) const { return now - lastSourcePauseTime_ < kPauseGraceSeconds; }

std::optional<bool> SystemAudioFollower::countUpdate(bool live)
{
    if (!live) {
        activityTicks_ = 0;
        ++silenceTicks_;
        if (silenceTicks_ >= kQuietUpdatesToPause)
            return false;
        return std::nullopt;
    }
    silenceTicks_ = 0;
    ++activityTicks_;
    if (activityTicks_ >= kLiveUpdatesToPlay)
        return true;
    return std::nullopt;
}

void SystemAudioFollower::resetCounts()
{
    silenceTicks_ = 0;
    activityTicks_ = 0;
}

void SystemAudioFollower::startFollowing()
{
    resetCounts();
    userPaused_ = false;
}
