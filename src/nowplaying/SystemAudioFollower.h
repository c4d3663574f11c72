#pragma once

#include <limits>
#include <optional>

// When system audio takes the display and what its play state is: the
// windows opened by a command or by live sound, the grace after a player's
// own pause, and the run of quiet or live updates that flips the play state.
// Times are monotonic seconds passed in by the caller.
class SystemAudioFollower {
public:
    // Whether a band level from live capture counts as sound.
    static bool isAudible(float level);

    // A command sent to system audio keeps it selected for a while and
    // engaged for longer.
    void engageByCommand(double now);
    // Live sound keeps system audio engaged for a while.
    void engageByLive(double now);
    // A player paused or stopped on its own: sound right after is its fade.
    void noteSourcePause(double now);

    bool isStuck(double now) const;
    bool isEngaged(double now) const;
    bool inPauseGrace(double now) const;

    // Counts one update heard by running capture while system audio is
    // followed; gives the play state a long enough run calls for.
    std::optional<bool> countUpdate(bool live);
    void resetCounts();

    // The play state the user's commands ask for while capture is off.
    bool userPaused() const { return userPaused_; }
    void toggleUserPaused() { userPaused_ = !userPaused_; }

    // System audio has just been selected.
    void startFollowing();

private:
    static constexpr double kDistantPast = -std::numeric_limits<double>::infinity();

    int silenceTicks_ = 0;
    int activityTicks_ = 0;
    bool userPaused_ = false;
    double stickUntil_ = kDistantPast;
    double engagedUntil_ = kDistantPast;
    double lastSourcePauseTime_ = kDistantPast;
};
