#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>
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

protected:
    void startRunning();
    void stopRunning();
    bool isRegistered() const { return driver_ != nullptr; }

private:
    friend class AnimationDriver;
    QPointer<AnimationDriver> driver_;
};

// Runs on the display's frames off the scheduler, while started: for views
// that redraw every frame on their own terms (a scrolling text).
class FrameTimeline {
public:
    explicit FrameTimeline(std::function<void(double now)> onFrame) : onFrame_(std::move(onFrame)) {}
    FrameTimeline(const FrameTimeline&) = delete;
    FrameTimeline& operator=(const FrameTimeline&) = delete;
    ~FrameTimeline() { stop(); }

    void start();
    void stop();
    bool isRunning() const { return driver_ != nullptr; }

private:
    friend class AnimationDriver;
    std::function<void(double)> onFrame_;
    QPointer<AnimationDriver> driver_;
};

// One frame clock for every animation of the process, on the AppContext's
// scheduler and clock. It ticks only while something runs, so an idle
// interface costs nothing.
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

private:
    friend class Animation;
    friend class FrameTimeline;
    void add(Animation* animation);
    void remove(Animation* animation);
    void add(FrameTimeline* timeline);
    void remove(FrameTimeline* timeline);
    void updateTicking();
    void tick();

    std::vector<Animation*> animations_;
    std::vector<FrameTimeline*> timelines_;
    // The animation whose step runs now, and whether it left the driver (or
    // was destroyed) during that step: its completion may free its owner.
    Animation* stepping_ = nullptr;
    bool steppingLeft_ = false;
    ScheduledTask task_;
};
