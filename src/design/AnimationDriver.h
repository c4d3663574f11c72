#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class AnimationDriver;

// Something that moves with the display's frames while it runs.
class Animation {
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation();

    // Advances to `now` (the clock's monotonic seconds); false once done.
    virtual bool step(double now) = 0;
    // Jumps to the end.
    virtual void finish() = 0;
    // The clock time from which a step could change what is on screen: the
    // driver sleeps through the frames before it. Anything up to the next
    // frame (the default) asks for every frame.
    virtual double nextStepAt() const { return 0; }

protected:
    void startRunning();
    void stopRunning();
    bool isRegistered() const { return driver_ != nullptr; }
    // What nextStepAt() answers may have moved earlier.
    void stepTimeChanged();
    // The time of the latest frame of the driver's grid, up to now.
    double frameTime() const;

private:
    friend class AnimationDriver;
    QPointer<AnimationDriver> driver_;
};

// Runs on the display's frames off the scheduler, while started: for views
// that redraw every frame on their own terms (a scrolling text), or every
// n-th frame (a meter at half the rate), always on the driver's own ticks so
// that its passes fall together with every other animation's.
class FrameTimeline {
public:
    explicit FrameTimeline(std::function<void(double now)> onFrame, int everyNthFrame = 1)
        : onFrame_(std::move(onFrame))
        , every_(std::max(1, everyNthFrame))
    {}
    FrameTimeline(const FrameTimeline&) = delete;
    FrameTimeline& operator=(const FrameTimeline&) = delete;
    ~FrameTimeline() { stop(); }

    void start();
    void stop();
    bool isRunning() const { return driver_ != nullptr; }
    // Takes effect from the next frame it runs on.
    void setEveryNthFrame(int n);
    int everyNthFrame() const { return every_; }

private:
    friend class AnimationDriver;
    std::function<void(double)> onFrame_;
    int every_ = 1;
    // The driver frame it runs on next.
    std::int64_t dueFrame_ = 0;
    QPointer<AnimationDriver> driver_;
};

// One frame clock for every animation of the process, on the AppContext's
// scheduler and clock. Its frames lie on one 60 Hz grid; it wakes only on the
// frames that something needs (every second frame while only a 30 fps meter
// runs, none while a slow glide moves by less than a pixel), and not at all
// while nothing runs, so an idle interface costs nothing.
class AnimationDriver : public QObject {
    Q_OBJECT
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    static AnimationDriver& shared();
    AnimationDriver();
    ~AnimationDriver() override;

    bool isRunning() const { return !animations_.empty() || !timelines_.empty(); }
    int runningAnimations() const { return int(animations_.size()); }
    int runningTimelines() const { return int(timelines_.size()); }
    // Takes every running animation to its end at once (timelines keep going).
    void finishAll();
    double now() const;
    // The time of the latest frame of the grid up to now (now while idle).
    double frameTime() const;
    // Times the driver woke since it was made.
    std::int64_t wakeUps() const { return wakeUps_; }
    // Frames of the 60 Hz grid passed since the driver was made.
    std::int64_t frameNumber() const { return frame_; }
    // Grid frames from the last wake-up to the next one as now planned (0
    // while idle).
    int framesPerWake() const { return ticking_ ? int(wakeFrame_ - frame_) : 0; }
    // The every-n-th-frame divisor nearest to a rate, for views that run
    // slower than the grid.
    static int framesForRate(double framesPerSecond);

    // While a timeline runs at least this often (15 fps), a wake-up is sure
    // to come soon enough for work that can wait for it.
    static constexpr int kHoldingFrames = 4;
    // Safe from any thread. Work for the GUI thread that need not wake it by
    // itself: while a timeline runs at least every kHoldingFrames frames it
    // waits for the next wake-up and runs at its start, before the steps;
    // otherwise it is queued on the main queue at once. Each piece runs on
    // its own, in the order given, and not at all once `owner` is gone.
    void postBeforeNextFrame(QObject* owner, std::function<void()> work);
    // Work waiting for the next frame (any thread).
    bool hasWaitingWork() const;

private:
    friend class Animation;
    friend class FrameTimeline;
    void add(Animation* animation);
    void remove(Animation* animation);
    void add(FrameTimeline* timeline);
    void remove(FrameTimeline* timeline);
    // Plans the next wake-up for the earliest frame that anything needs.
    void updateTicking();
    std::int64_t neededFrame() const;
    double timeOfFrame(std::int64_t frame) const;
    // The latest frame of the grid at or before now.
    std::int64_t latestFrame() const;
    // One wake-up, on frame `frame` of the grid or later when it runs late.
    void tick(std::int64_t frame);
    // Whether work posted for the next frame may wait for it (GUI thread).
    void updateHolding();
    void runWaitingWork();
    void queueWaitingWorkLocked();

    std::vector<Animation*> animations_;
    std::vector<FrameTimeline*> timelines_;
    // The animation whose step runs now, and whether it left the driver (or
    // was destroyed) during that step: its completion may free its owner.
    Animation* stepping_ = nullptr;
    bool steppingLeft_ = false;
    ScheduledTask task_;
    // Between the first wake-up planned from idle and the return to idle.
    bool ticking_ = false;
    std::int64_t frame_ = 0;
    std::int64_t wakeFrame_ = 0;
    std::int64_t wakeUps_ = 0;
    // The grid: frame `originFrame_` fell at `origin_`; set anew whenever the
    // driver starts from idle.
    std::int64_t originFrame_ = 0;
    double origin_ = 0;

    struct WaitingWork {
        QPointer<QObject> owner;
        std::function<void()> work;
    };
    mutable std::mutex waitingLock_;
    std::vector<WaitingWork> waiting_;
    bool holding_ = false;
    bool runQueued_ = false;
};
