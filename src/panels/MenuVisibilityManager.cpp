#include "panels/MenuVisibilityManager.h"

#include "platform/AppContext.h"

MenuVisibilityManager& MenuVisibilityManager::shared() { return AppContext::current().shared<MenuVisibilityManager>(); }

MenuVisibilityManager::MenuVisibilityManager() = default;
MenuVisibilityManager::~MenuVisibilityManager() = default;

void MenuVisibilityManager::setShowUpNext(bool value)
{
    showUpNext_ = value;
    Q_EMIT showUpNextChanged(value);
}

void MenuVisibilityManager::setShowReactions(bool value)
{
    showReactions_ = value;
    Q_EMIT showReactionsChanged(value);
}

void MenuVisibilityManager::setShowPowerMode(bool value)
{
    showPowerMode_ = value;
    Q_EMIT showPowerModeChanged(value);
}

void MenuVisibilityManager::setShowAudioSources(bool value)
{
    showAudioSources_ = value;
    Q_EMIT showAudioSourcesChanged(value);
}

void MenuVisibilityManager::setShowListeningStats(bool value)
{
    showListeningStats_ = value;
    Q_EMIT showListeningStatsChanged(value);
}

void MenuVisibilityManager::setShowRecentlyPlayed(bool value)
{
    showRecentlyPlayed_ = value;
    Q_EMIT showRecentlyPlayedChanged(value);
}
