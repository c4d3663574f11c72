#pragma once

#include "design/AnimationCurve.h"
#include "design/AnimationDriver.h"

#include <QColor>

#include <functional>

// A number that a view draws from: set at once, or moved to a target along a
// curve on the shared frame clock. Retargeting mid-way starts from where it
// is, keeping its speed.
class AnimatedValue final : public Animation {
public:
    explicit AnimatedValue(double initial = 0, std::function<void()> onChange = {});

    double value() const;
    double target() const { return target_; }
    bool isAnimating() const { return isRegistered(); }

    void set(double value);
    void animateTo(double target, const AnimationCurve& curve);
    // Animates only when the target really changes.
    void moveTo(double target, const AnimationCurve& curve);
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // What the owner has on screen, and the smallest change of the value that
    // would show there (a device pixel, say): an eased motion then takes no
    // frames until it has moved that far from it, or ends. Between its steps
    // value() still answers for the latest frame.
    void setShown(double shown, double resolution);

    bool step(double now) override;
    void finish() override;
    double nextStepAt() const override;

private:
    void changed();
    bool stepsOnlyWhenSeen() const { return resolution_ > 0 && isRegistered(); }

    double value_;
    double target_;
    Motion motion_;
    double start_ = 0;
    double shown_ = 0;
    double resolution_ = 0;
    std::function<void()> onChange_;
};

// A colour that fades from one to the next (channel by channel, with alpha).
class AnimatedColor {
public:
    explicit AnimatedColor(QColor initial = Qt::transparent, std::function<void()> onChange = {});

    QColor value() const;
    QColor target() const { return to_; }
    bool isAnimating() const { return mix_.isAnimating(); }
    void set(const QColor& color);
    void animateTo(const QColor& color, const AnimationCurve& curve);

private:
    QColor from_;
    QColor to_;
    AnimatedValue mix_;
};

// Linear blend of two numbers, for hover looks driven by one 0..1 progress.
inline double mixValues(double a, double b, double t) { return a + (b - a) * t; }
QColor mixColors(const QColor& a, const QColor& b, double t);
