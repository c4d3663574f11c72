#include "panels/PanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace PanelPlacement {

std::vector<ScreenArea> currentScreens()
{
    std::vector<ScreenArea> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back({screen->geometry(), screen->availableGeometry(), screen == primary});
    return out;
}

std::optional<ScreenArea> screenFor(const QRect& anchor, const std::vector<ScreenArea>& screens)
{
    const QPoint centre = anchor.center();
    for (const ScreenArea& screen : screens)
        if (screen.geometry.contains(centre))
            return screen;
    for (const ScreenArea& screen : screens)
        if (screen.primary)
            return screen;
    if (!screens.empty())
        return screens.front();
    return std::nullopt;
}

QRect centredBelow(const QRect& anchor, QSize size, const QRect& available, int gap, int margin)
{
    // In doubles: a far-off anchor must not overflow the integer sums.
    const double middle = anchor.x() + anchor.width() / 2.0;
    const double wanted = middle - size.width() / 2.0;
    const double right = double(available.x()) + available.width() - size.width() - margin;
    const double left = double(available.x()) + margin;
    const double x = std::max(left, std::min(right, wanted));
    const int top = anchor.y() + anchor.height() + gap;
    return QRect(int(x), top, size.width(), size.height());
}

} // namespace PanelPlacement
