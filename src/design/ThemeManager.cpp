#include "design/ThemeManager.h"

#include "platform/AppContext.h"

ThemeManager& ThemeManager::shared() { return AppContext::current().shared<ThemeManager>(); }

ThemeManager::ThemeManager() = default;
ThemeManager::~ThemeManager() = default;

void ThemeManager::setModeProperty(OrvellaTheme mode)
{
    mode_ = mode;
    tint_ = OrvellaThemes::staticTint(mode);
    Q_EMIT modeChanged(mode);
    Q_EMIT tintChanged();
}

void ThemeManager::setMode(OrvellaTheme mode)
{
    if (mode != mode_)
        setModeProperty(mode);
}

void ThemeManager::updateArtwork(const std::optional<QImage>& artwork) { lastArtwork_ = artwork; }
