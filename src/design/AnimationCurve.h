#pragma once

#include <optional>
#include <variant>

// How an animated value travels from where it is to its target.
struct Spring {
    double response = 0.55; // seconds for one undamped oscillation
    double dampingFraction = 0.825; // 1 = critically damped
    double blendDuration = 0; // kept for callers; retargeting keeps the velocity instead
};

struct EaseCurve {
    enum class Kind { linear, easeIn, easeOut, easeInOut };
    Kind kind = Kind::easeInOut;
    double duration = 0.35;

    static EaseCurve linear(double seconds) { return {Kind::linear, seconds}; }
    static EaseCurve easeIn(double seconds) { return {Kind::easeIn, seconds}; }
    static EaseCurve easeOut(double seconds) { return {Kind::easeOut, seconds}; }
    static EaseCurve easeInOut(double seconds) { return {Kind::easeInOut, seconds}; }

    // Progress 0..1 for a time fraction 0..1 (cubic Bezier timing curves).
    double progress(double fraction) const;
};

using AnimationCurve = std::variant<Spring, EaseCurve>;

// One motion from `from` (moving at `velocity`) to `to`, started at time 0.
class Motion {
public:
    Motion() = default;
    Motion(double from, double to, double velocity, AnimationCurve curve);

    double value(double t) const;
    double velocity(double t) const;
    bool isFinished(double t) const;
    double target() const { return to_; }
    // When an eased motion, which never turns back, first reaches `v`: 0 for
    // a value at or behind its start, its duration for one at or beyond its
    // end. Springs swing, so they answer nothing.
    std::optional<double> timeToReach(double v) const;

private:
    double from_ = 0;
    double to_ = 0;
    double velocity_ = 0;
    AnimationCurve curve_ = EaseCurve{};
    double settleTime_ = 0;
};
