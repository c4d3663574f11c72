#include "panels/ScrubModel.h"

#include "platform/AppContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

ScrubModel::ScrubModel(Seek seek, std::function<void()> onChange)
    : seek_(std::move(seek))
    , onChange_(std::move(onChange))
{}

bool ScrubModel::usable(double width, double duration)
{
    return width > 0 && std::isfinite(width) && duration > 0 && std::isfinite(duration);
}

void ScrubModel::setHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    if (onChange_)
        onChange_();
}

void ScrubModel::setScrubFraction(std::optional<double> fraction)
{
    scrubFrac_ = fraction;
    if (onChange_)
        onChange_();
}

void ScrubModel::dragChanged(double x, double width, double duration)
{
    if (!usable(width, duration))
        return;
    const double clamped = std::isfinite(x) ? std::clamp(x, 0.0, width) : 0.0;
    setScrubFraction(clamped / width);
}

void ScrubModel::dragEnded(double x, double width, double duration)
{
    if (!usable(width, duration)) {
        setScrubFraction(std::nullopt);
        return;
    }
    const double clamped = std::isfinite(x) ? std::clamp(x, 0.0, width) : 0.0;
    if (seek_)
        seek_(duration * clamped / width);
    std::erase_if(pendingClears_, [](const ScheduledTask& task) { return !task.isActive(); });
    Scheduler& scheduler = AppContext::current().scheduler();
    pendingClears_.emplace_back(&scheduler,
                                scheduler.after(kReleaseHold, this, [this] { setScrubFraction(std::nullopt); }));
}

double ScrubModel::playedFraction(double elapsed, double duration)
{
    if (!(duration > 0) || !std::isfinite(duration) || std::isnan(elapsed))
        return 0;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

double ScrubModel::shownFraction(double elapsed, double duration) const
{
    return scrubFrac_ ? std::clamp(*scrubFrac_, 0.0, 1.0) : playedFraction(elapsed, duration);
}

double ScrubModel::shownTime(double elapsed, double duration) const
{
    return scrubFrac_ ? *scrubFrac_ * duration : elapsed;
}
