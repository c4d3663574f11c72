#pragma once

#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

// One screen as the panels place themselves on it: its whole area and the
// part that panels and docks leave free, in global coordinates.
struct ScreenArea {
    QRect geometry;
    QRect available;
    bool primary = false;
};

// Where floating panels go.
namespace PanelPlacement {

// The screens of the desktop now.
std::vector<ScreenArea> currentScreens();
// The screen that holds the anchor's centre, else the primary one (else the
// first); none without screens.
std::optional<ScreenArea> screenFor(const QRect& anchor, const std::vector<ScreenArea>& screens);
// A panel of `size` hanging `gap` below the anchor, centred on it and kept
// `margin` inside the free area; where the area is too narrow for both
// margins, the left one wins.
QRect centredBelow(const QRect& anchor, QSize size, const QRect& available, int gap, int margin);

} // namespace PanelPlacement
