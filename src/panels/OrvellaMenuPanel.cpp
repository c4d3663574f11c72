#include "panels/OrvellaMenuPanel.h"

#include <utility>

OrvellaMenuPanel::OrvellaMenuPanel(ItemsProvider itemsProvider, const QRect& anchorRect)
    : itemsProvider_(std::move(itemsProvider))
    , anchorRect_(anchorRect)
{
}

OrvellaMenuPanel::~OrvellaMenuPanel() = default;

void OrvellaMenuPanel::present()
{
    // The panel's window is not part of this build yet: nothing is shown.
}

void OrvellaMenuPanel::close()
{
    if (closing_)
        return;
    closing_ = true;
    // Cleared before the call: the owner usually lets go of the panel in it.
    std::function<void()> done = std::exchange(onClose, nullptr);
    if (done)
        done();
}
