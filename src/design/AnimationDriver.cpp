#include "design/AnimationDriver.h"

#include "platform/AppContext.h"

#include <algorithm>
#include <cmath>
#include <numeric>

Animation::~Animation() { stopRunning(); }

void Animation::startRunning()
{
    if (driver_)
        return;
    AnimationDriver::shared().add(this);
}

void Animation::stopRunning()
{
    if (driver_)
        driver_->remove(this);
    driver_ = nullptr;
}

void FrameTimeline::start()
{
    if (!driver_)
        AnimationDriver::shared().add(this);
}

void FrameTimeline::setEveryNthFrame(int n)
{
    n = std::max(1, n);
    if (n == every_)
        return;
    every_ = n;
    if (driver_) {
        dueFrame_ = driver_->frameNumber() + n;
        driver_->updateTicking();
    }
}

void FrameTimeline::stop()
{
    if (driver_)
        driver_->remove(this);
    driver_ = nullptr;
}

AnimationDriver& AnimationDriver::shared() { return AppContext::current().shared<AnimationDriver>(); }

AnimationDriver::AnimationDriver() = default;

AnimationDriver::~AnimationDriver()
{
    for (Animation* animation : animations_)
        animation->driver_ = nullptr;
    for (FrameTimeline* timeline : timelines_)
        timeline->driver_ = nullptr;
}

double AnimationDriver::now() const { return AppContext::current().clock().now(); }

void AnimationDriver::add(Animation* animation)
{
    animation->driver_ = this;
    animations_.push_back(animation);
    updateTicking();
}

void AnimationDriver::remove(Animation* animation)
{
    if (animation == stepping_)
        steppingLeft_ = true;
    std::erase(animations_, animation);
    animation->driver_ = nullptr;
    updateTicking();
}

int AnimationDriver::framesForRate(double framesPerSecond)
{
    if (!(framesPerSecond > 0))
        return 1;
    const double frames = std::round(1.0 / (framesPerSecond * kFrameInterval));
    return int(std::clamp(frames, 1.0, 3600.0));
}

void AnimationDriver::add(FrameTimeline* timeline)
{
    timeline->driver_ = this;
    timeline->dueFrame_ = frame_ + timeline->every_;
    timelines_.push_back(timeline);
    updateTicking();
}

void AnimationDriver::remove(FrameTimeline* timeline)
{
    std::erase(timelines_, timeline);
    timeline->driver_ = nullptr;
    updateTicking();
}

int AnimationDriver::neededStride() const
{
    if (!animations_.empty())
        return 1;
    int stride = 0;
    for (const FrameTimeline* timeline : timelines_)
        stride = std::gcd(stride, timeline->every_);
    return std::max(1, stride);
}

void AnimationDriver::updateTicking()
{
    if (!isRunning()) {
        task_.cancel();
        return;
    }
    const int stride = neededStride();
    if (!task_.isActive()) {
        lastWake_ = now();
        wakeEvery(stride);
        return;
    }
    // A finer need wakes on the grid's next frame, so that the frames of
    // what runs keep their phase; a coarser one waits for a wake-up (tick()).
    if (stride < stride_) {
        const double since = now() - lastWake_;
        // A wake-up due this very moment still runs now.
        const int frames = std::max(1, int(std::ceil(since / kFrameInterval - 1e-6)));
        const double delay = std::max(0.0, lastWake_ + frames * kFrameInterval - now());
        stride_ = stride;
        Scheduler& scheduler = AppContext::current().scheduler();
        task_ = ScheduledTask(&scheduler, scheduler.after(delay, this, [this, frames] {
            wakeEvery(stride_);
            tick(frames);
        }));
    }
}

void AnimationDriver::wakeEvery(int stride)
{
    stride_ = stride;
    Scheduler& scheduler = AppContext::current().scheduler();
    task_ = ScheduledTask(&scheduler, scheduler.every(kFrameInterval * stride, this, [this] { tick(stride_); }));
}

void AnimationDriver::tick(int frames)
{
    const double time = now();
    lastWake_ = time;
    frame_ += frames;
    // Steps may start or end animations; walk a copy and skip the departed.
    const std::vector<Animation*> animations = animations_;
    for (Animation* animation : animations) {
        if (std::find(animations_.begin(), animations_.end(), animation) == animations_.end())
            continue;
        stepping_ = animation;
        steppingLeft_ = false;
        const bool running = animation->step(time);
        const bool left = steppingLeft_;
        stepping_ = nullptr;
        // One that left during its step may be gone: never touch it again.
        if (!running && !left)
            animation->stopRunning();
    }
    const std::vector<FrameTimeline*> timelines = timelines_;
    for (FrameTimeline* timeline : timelines) {
        if (std::find(timelines_.begin(), timelines_.end(), timeline) == timelines_.end())
            continue;
        if (timeline->dueFrame_ > frame_)
            continue;
        // A late wake-up runs it once, and the next frame stays on its grid.
        while (timeline->dueFrame_ <= frame_)
            timeline->dueFrame_ += timeline->every_;
        timeline->onFrame_(time);
    }
    // Coarser from here on when only slower timelines are left, once each of
    // them falls on the coarser grid, so none runs late.
    const int stride = neededStride();
    if (stride > stride_ && task_.isActive()
        && std::all_of(timelines_.begin(), timelines_.end(),
                       [&](const FrameTimeline* t) { return (t->dueFrame_ - frame_) % stride == 0; }))
        wakeEvery(stride);
    updateTicking();
}

void AnimationDriver::finishAll()
{
    // Finishing one may start another (a chained look); bounded so a
    // self-restarting animation cannot hang a test.
    for (int round = 0; round < 8 && !animations_.empty(); ++round) {
        const std::vector<Animation*> animations = animations_;
        for (Animation* animation : animations) {
            if (std::find(animations_.begin(), animations_.end(), animation) == animations_.end())
                continue;
            animation->stopRunning();
            animation->finish();
        }
    }
    updateTicking();
}
