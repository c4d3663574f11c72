#pragma once

#include "design/AnimatedValue.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// Replaces one piece of content with another: the old one fades out while the
// new one fades in, both along the same curve.
template <typename Content>
class Crossfade {
public:
    explicit Crossfade(Content initial, std::function<void()> onChange = {})
        : current_(std::move(initial))
        , progress_(1.0, std::move(onChange))
    {}

    const Content& current() const { return current_; }
    // The content on its way out, while the fade runs.
    const std::optional<Content>& outgoing() const { return outgoing_; }
    double incomingOpacity() const { return outgoing_ ? std::clamp(progress_.value(), 0.0, 1.0) : 1.0; }
    double outgoingOpacity() const { return 1.0 - incomingOpacity(); }
    bool isAnimating() const { return progress_.isAnimating(); }

    // The same content in place, no fade.
    void update(Content content) { current_ = std::move(content); }

    void replace(Content content, const AnimationCurve& curve)
    {
        // A fade cut short leaves its half-faded content behind; the newer wins.
        outgoing_ = std::move(current_);
        current_ = std::move(content);
        progress_.set(0.0);
        progress_.animateTo(1.0, curve);
    }

    // Drops the outgoing content once the fade is over; call before drawing.
    void settle()
    {
        if (outgoing_ && !progress_.isAnimating() && progress_.value() >= 1.0)
            outgoing_.reset();
    }

private:
    Content current_;
    std::optional<Content> outgoing_;
    AnimatedValue progress_;
};
