#include "design/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Solves a cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
double bezierProgress(double x1, double y1, double x2, double y2, double x)
{
    auto coordinate = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    auto slope = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
    };
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = coordinate(x1, x2, t) - x;
        if (std::abs(error) < 1e-7)
            break;
        const double d = slope(x1, x2, t);
        if (std::abs(d) < 1e-9)
            break;
        t = std::clamp(t - error / d, 0.0, 1.0);
    }
    // Bisection polish where Newton's method stalls near flat ends.
    double lo = 0, hi = 1;
    for (int i = 0; i < 30 && std::abs(coordinate(x1, x2, t) - x) > 1e-7; ++i) {
        t = (lo + hi) / 2;
        (coordinate(x1, x2, t) < x ? lo : hi) = t;
    }
    return coordinate(y1, y2, t);
}

constexpr double kSettleTolerance = 1e-3;

} // namespace

double EaseCurve::progress(double fraction) const
{
    const double x = std::clamp(fraction, 0.0, 1.0);
    switch (kind) {
    case Kind::linear:
        return x;
    case Kind::easeIn:
        return bezierProgress(0.42, 0, 1, 1, x);
    case Kind::easeOut:
        return bezierProgress(0, 0, 0.58, 1, x);
    case Kind::easeInOut:
        return bezierProgress(0.42, 0, 0.58, 1, x);
    }
    return x;
}

Motion::Motion(double from, double to, double velocity, AnimationCurve curve)
    : from_(from)
    , to_(to)
    , velocity_(velocity)
    , curve_(curve)
{
    if (const auto* ease = std::get_if<EaseCurve>(&curve_)) {
        settleTime_ = std::max(0.0, ease->duration);
        return;
    }
    const Spring& spring = std::get<Spring>(curve_);
    const double omega = 2 * std::numbers::pi / std::max(1e-3, spring.response);
    const double zeta = std::max(0.01, spring.dampingFraction);
    // Until the envelope of the displacement is within a thousandth of the travel.
    const double x0 = from - to;
    const double span = std::max({std::abs(x0), std::abs(velocity) / omega, 1e-9});
    const double amplitude = std::abs(x0) + std::abs(velocity) / omega * 2 + 1e-12;
    settleTime_ = std::log(std::max(1.0, amplitude / (kSettleTolerance * span))) / (zeta * omega) + 1e-6;
}

double Motion::value(double t) const
{
    if (t <= 0)
        return from_;
    if (const auto* ease = std::get_if<EaseCurve>(&curve_)) {
        if (ease->duration <= 0 || t >= ease->duration)
            return to_;
        return from_ + (to_ - from_) * ease->progress(t / ease->duration);
    }
    if (t >= settleTime_)
        return to_;
    const Spring& spring = std::get<Spring>(curve_);
    const double omega = 2 * std::numbers::pi / std::max(1e-3, spring.response);
    const double zeta = std::max(0.01, spring.dampingFraction);
    const double x0 = from_ - to_;
    const double v0 = velocity_;
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double b = (v0 + zeta * omega * x0) / wd;
        return to_ + std::exp(-zeta * omega * t) * (x0 * std::cos(wd * t) + b * std::sin(wd * t));
    }
    // Critically damped (an overdamped spring is treated the same way).
    return to_ + (x0 + (v0 + omega * x0) * t) * std::exp(-omega * t);
}

double Motion::velocity(double t) const
{
    if (isFinished(t))
        return 0;
    const double h = 1e-4;
    return (value(t + h) - value(std::max(0.0, t - h))) / (t > h ? 2 * h : h + t);
}

bool Motion::isFinished(double t) const { return t >= settleTime_; }

std::optional<double> Motion::timeToReach(double v) const
{
    const auto* ease = std::get_if<EaseCurve>(&curve_);
    if (!ease)
        return std::nullopt;
    const double travel = to_ - from_;
    if (ease->duration <= 0 || travel == 0)
        return std::max(0.0, ease->duration);
    const double share = (v - from_) / travel;
    if (!(share > 0))
        return 0.0;
    if (share >= 1)
        return ease->duration;
    if (ease->kind == EaseCurve::Kind::linear)
        return share * ease->duration;
    // Progress grows with time: halve the interval down to well below a
    // microsecond.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (ease->progress(mid) < share ? lo : hi) = mid;
    }
    return hi * ease->duration;
}
