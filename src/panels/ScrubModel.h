#pragma once

#include "platform/Scheduler.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

// What a scrubbable progress bar shows and when it seeks, without any
// drawing: hover, a drag (a press without movement counts as one), the seek
// at the release, and the released fraction held for a moment so that the
// bar does not jump back while the player catches up. Positions are in the
// bar's own coordinates; the track length is read at each call. Timing runs
// on the AppContext's scheduler. GUI thread only.
class ScrubModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kReleaseHold = 0.35;

    using Seek = std::function<void(double seconds)>;

    // `seek` gets the position from the start of the track; `onChange` runs
    // after every change of what the bar shows.
    explicit ScrubModel(Seek seek, std::function<void()> onChange = {});

    // The fraction under the pointer while dragging, and for the hold after
    // the release.
    std::optional<double> scrubFraction() const { return scrubFrac_; }
    bool isHovering() const { return hovering_; }
    // Thick bar with a knob: hovered, dragging or holding.
    bool isActive() const { return hovering_ || scrubFrac_.has_value(); }

    void setHovering(bool hovering);
    // Each move of a drag, and its press.
    void dragChanged(double x, double width, double duration);
    // The release: seeks to that point of the track, clamped to it, and
    // clears the fraction after the hold. Without a length or a width it only
    // clears, at once.
    void dragEnded(double x, double width, double duration);

    // Played fraction of the track, 0 to 1; 0 without a usable length.
    static double playedFraction(double elapsed, double duration);
    // The fraction the bar shows: the scrub's while there is one.
    double shownFraction(double elapsed, double duration) const;
    // The time the elapsed text shows: the scrub's point while there is one.
    double shownTime(double elapsed, double duration) const;

private:
    static bool usable(double width, double duration);
    void setScrubFraction(std::optional<double> fraction);

    Seek seek_;
    std::function<void()> onChange_;
    std::optional<double> scrubFrac_;
    bool hovering_ = false;
    // A clear runs when its time comes even if a newer drag began meanwhile.
    std::vector<ScheduledTask> pendingClears_;
};
