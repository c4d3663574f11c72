#include "design/AnimationDriver.h"

#include "platform/AppContext.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <limits>

Animation::~Animation() { stopRunning(); }

void Animation::startRunning()
{
    if (driver_)
        return;
    AnimationDriver::shared().add(this);
}

void Animation::stepTimeChanged()
{
    if (driver_)
        driver_->updateTicking();
}

double Animation::frameTime() const { return driver_ ? driver_->frameTime() : AnimationDriver::shared().now(); }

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

double AnimationDriver::timeOfFrame(std::int64_t frame) const
{
    return origin_ + double(frame - originFrame_) * kFrameInterval;
}

std::int64_t AnimationDriver::neededFrame() const
{
    const std::int64_t next = frame_ + 1;
    // A hair of tolerance, so that a time computed on a frame counts for it.
    constexpr double kSlack = 1e-6;
    const double nextTime = timeOfFrame(next);
    std::int64_t needed = std::numeric_limits<std::int64_t>::max();
    for (const Animation* animation : animations_) {
        const double at = animation->nextStepAt();
        if (!(at > nextTime + kSlack * kFrameInterval))
            return next;
        const double frames = std::ceil((at - origin_) / kFrameInterval - kSlack);
        needed = std::min(needed, originFrame_ + std::int64_t(std::min(frames, 1e15)));
    }
    for (const FrameTimeline* timeline : timelines_)
        needed = std::min(needed, timeline->dueFrame_);
    return std::max(needed, next);
}

void AnimationDriver::updateTicking()
{
    if (!isRunning()) {
        task_.cancel();
        ticking_ = false;
        updateHolding();
        return;
    }
    const bool idle = !ticking_;
    if (idle) {
        // Starting from idle lays the grid anew from this moment.
        origin_ = now();
        originFrame_ = frame_;
    }
    const std::int64_t frame = neededFrame();
    // A wake-up already planned for that frame or sooner stands; one that
    // comes too soon only plans again.
    const bool pending = !idle && wakeFrame_ > frame_;
    if (pending && wakeFrame_ <= frame) {
        updateHolding();
        return;
    }
    wakeFrame_ = frame;
    ticking_ = true;
    Scheduler& scheduler = AppContext::current().scheduler();
    const double delay = std::max(0.0, timeOfFrame(frame) - now());
    task_ = ScheduledTask(&scheduler, scheduler.after(delay, this, [this] {
        // A late wake-up counts the frames that passed; an early one (timers
        // round to milliseconds) is still the frame it was meant for.
        tick(std::max(wakeFrame_, latestFrame()));
    }));
    updateHolding();
}

void AnimationDriver::postBeforeNextFrame(QObject* owner, std::function<void()> work)
{
    std::lock_guard lock(waitingLock_);
    waiting_.push_back({QPointer<QObject>(owner), std::move(work)});
    if (!holding_)
        queueWaitingWorkLocked();
}

bool AnimationDriver::hasWaitingWork() const
{
    std::lock_guard lock(waitingLock_);
    return !waiting_.empty();
}

void AnimationDriver::queueWaitingWorkLocked()
{
    if (runQueued_)
        return;
    runQueued_ = true;
    dispatchMain(this, [this] { runWaitingWork(); });
}

void AnimationDriver::updateHolding()
{
    const bool holding = ticking_ && std::any_of(timelines_.begin(), timelines_.end(), [](const FrameTimeline* t) {
                             return t->every_ <= kHoldingFrames;
                         });
    std::lock_guard lock(waitingLock_);
    holding_ = holding;
    // What waited for frames that no longer come goes at once.
    if (!holding && !waiting_.empty())
        queueWaitingWorkLocked();
}

void AnimationDriver::runWaitingWork()
{
    std::vector<WaitingWork> waiting;
    {
        std::lock_guard lock(waitingLock_);
        waiting.swap(waiting_);
        runQueued_ = false;
    }
    for (WaitingWork& item : waiting)
        if (item.owner)
            item.work();
}

std::int64_t AnimationDriver::latestFrame() const
{
    const double passed = std::floor((now() - origin_) / kFrameInterval + 1e-6);
    return originFrame_ + std::int64_t(std::clamp(passed, 0.0, 1e15));
}

double AnimationDriver::frameTime() const { return ticking_ ? timeOfFrame(latestFrame()) : now(); }

void AnimationDriver::tick(std::int64_t frame)
{
    frame_ = frame;
    ++wakeUps_;
    // Results that waited for this wake-up come first, so the frame shows them.
    runWaitingWork();
    const double time = now();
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
