#include "panels/OrvellaPreviewPanel.h"


#include <utility>

OrvellaPreviewPanel::OrvellaPreviewPanel(NowPlayingService* service, const QRect& anchorRect)
    : service_(service)
    , anchorRect_(anchorRect)
{
}

OrvellaPreviewPanel::~OrvellaPreviewPanel() = default;

void OrvellaPreviewPanel::present()
{
    // The panel's window is not part of this build yet: nothing is shown.
}

void OrvellaPreviewPanel::close()
{
    if (closing_)
        return;
    closing_ = true;
    // Cleared before the call: the owner usually lets go of the panel in it.
    std::function<void()> done = std::exchange(onClose, nullptr);
    if (done)
        done();
}
