#include "design/AnimationDriver.h"

#include "platform/AppContext.h"

#include <algorithm>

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

void AnimationDriver::add(FrameTimeline* timeline)
{
    timeline->driver_ = this;
    timelines_.push_back(timeline);
    updateTicking();
}

void AnimationDriver::remove(FrameTimeline* timeline)
{
    std::erase(timelines_, timeline);
    timeline->driver_ = nullptr;
    updateTicking();
}

void AnimationDriver::updateTicking()
{
    if (!isRunning()) {
        task_.cancel();
        return;
    }
    if (!task_.isActive()) {
        Scheduler& scheduler = AppContext::current().scheduler();
        task_ = ScheduledTask(&scheduler, scheduler.every(kFrameInterval, this, [this] { tick(); }));
    }
}

void AnimationDriver::tick()
{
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
    for (FrameTimeline* timeline : timelines)
        if (std::find(timelines_.begin(), timelines_.end(), timeline) != timelines_.end())
            timeline->onFrame_(time);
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
