#include "design/AnimatedValue.h"

#include <algorithm>
#include <cmath>

AnimatedValue::AnimatedValue(double initial, std::function<void()> onChange)
    : value_(initial)
    , target_(initial)
    , onChange_(std::move(onChange))
{}

double AnimatedValue::value() const
{
    if (!stepsOnlyWhenSeen())
        return value_;
    const double t = frameTime() - start_;
    return motion_.isFinished(t) ? target_ : motion_.value(t);
}

void AnimatedValue::setShown(double shown, double resolution)
{
    shown_ = shown;
    resolution_ = std::isfinite(resolution) ? std::max(0.0, resolution) : 0.0;
}

double AnimatedValue::nextStepAt() const
{
    if (!stepsOnlyWhenSeen())
        return 0;
    const double now = frameTime();
    const double current = value();
    // Already far enough from what is shown: the next frame.
    if (std::abs(current - shown_) >= resolution_)
        return 0;
    const double toward = target_ >= shown_ ? shown_ + resolution_ : shown_ - resolution_;
    const bool endsInside = std::abs(target_ - shown_) < resolution_;
    const std::optional<double> reached = motion_.timeToReach(endsInside ? target_ : toward);
    if (!reached)
        return 0;
    return std::max(now, start_ + *reached);
}

void AnimatedValue::changed()
{
    if (onChange_)
        onChange_();
}

void AnimatedValue::set(double value)
{
    value_ = this->value();
    stopRunning();
    const bool differs = value != value_ || value != target_;
    value_ = value;
    target_ = value;
    if (differs)
        changed();
}

void AnimatedValue::animateTo(double target, const AnimationCurve& curve)
{
    const double now = AnimationDriver::shared().now();
    const double velocity = isAnimating() ? motion_.velocity(now - start_) : 0.0;
    // A motion that skipped frames starts again from where it shows now.
    value_ = value();
    target_ = target;
    if (target == value_ && velocity == 0) {
        stopRunning();
        return;
    }
    motion_ = Motion(value_, target, velocity, curve);
    start_ = now;
    if (isRegistered())
        stepTimeChanged();
    else
        startRunning();
}

void AnimatedValue::moveTo(double target, const AnimationCurve& curve)
{
    if (target != target_)
        animateTo(target, curve);
}

bool AnimatedValue::step(double now)
{
    const double t = now - start_;
    const double next = motion_.value(t);
    const bool done = motion_.isFinished(t);
    if (next != value_) {
        value_ = done ? target_ : next;
        changed();
    }
    return !done;
}

void AnimatedValue::finish()
{
    value_ = value();
    stopRunning();
    if (value_ != target_) {
        value_ = target_;
        changed();
    }
}

QColor mixColors(const QColor& a, const QColor& b, double t)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    auto channel = [t](double p, double q) { return float(std::clamp(mixValues(p, q, t), 0.0, 1.0)); };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()), channel(x.blueF(), y.blueF()),
                            channel(x.alphaF(), y.alphaF()));
}

AnimatedColor::AnimatedColor(QColor initial, std::function<void()> onChange)
    : from_(initial)
    , to_(initial)
    , mix_(1.0, std::move(onChange))
{}

QColor AnimatedColor::value() const { return mixColors(from_, to_, std::clamp(mix_.value(), 0.0, 1.0)); }

void AnimatedColor::set(const QColor& color)
{
    from_ = color;
    to_ = color;
    mix_.set(1.0);
}

void AnimatedColor::animateTo(const QColor& color, const AnimationCurve& curve)
{
    from_ = value();
    to_ = color;
    mix_.set(0.0);
    mix_.animateTo(1.0, curve);
}
