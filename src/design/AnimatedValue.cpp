#include "design/AnimatedValue.h"

#include <algorithm>

AnimatedValue::AnimatedValue(double initial, std::function<void()> onChange)
    : value_(initial)
    , target_(initial)
    , onChange_(std::move(onChange))
{}

void AnimatedValue::changed()
{
    if (onChange_)
        onChange_();
}

void AnimatedValue::set(double value)
{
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
    target_ = target;
    if (target == value_ && velocity == 0) {
        stopRunning();
        return;
    }
    motion_ = Motion(value_, target, velocity, curve);
    start_ = now;
    lastStep_ = now;
    startRunning();
}

void AnimatedValue::moveTo(double target, const AnimationCurve& curve)
{
    if (target != target_)
        animateTo(target, curve);
}

bool AnimatedValue::step(double now)
{
    lastStep_ = now;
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
