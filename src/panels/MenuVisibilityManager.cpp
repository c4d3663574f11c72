#include "panels/MenuVisibilityManager.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

MenuVisibilityManager& MenuVisibilityManager::shared() { return AppContext::current().shared<MenuVisibilityManager>(); }

MenuVisibilityManager::Switch::Switch(UserDefaults& defaults, const QString& key)
    : setting(defaults, key, true)
    , value(setting.value())
{}

MenuVisibilityManager::MenuVisibilityManager()
    : showUpNext_(AppContext::current().defaults(), kShowUpNextKey)
    , showReactions_(AppContext::current().defaults(), kShowReactionsKey)
    , showPowerMode_(AppContext::current().defaults(), kShowPowerModeKey)
    , showAudioSources_(AppContext::current().defaults(), kShowAudioSourcesKey)
    , showListeningStats_(AppContext::current().defaults(), kShowListeningStatsKey)
    , showRecentlyPlayed_(AppContext::current().defaults(), kShowRecentlyPlayedKey)
{}

MenuVisibilityManager::~MenuVisibilityManager() = default;

void MenuVisibilityManager::assign(Switch& target, bool value, void (MenuVisibilityManager::*changed)(bool))
{
    target.value = value;
    target.setting.store(value);
    Q_EMIT(this->*changed)(value);
}

void MenuVisibilityManager::setShowUpNext(bool value)
{
    assign(showUpNext_, value, &MenuVisibilityManager::showUpNextChanged);
}

void MenuVisibilityManager::setShowReactions(bool value)
{
    assign(showReactions_, value, &MenuVisibilityManager::showReactionsChanged);
}

void MenuVisibilityManager::setShowPowerMode(bool value)
{
    assign(showPowerMode_, value, &MenuVisibilityManager::showPowerModeChanged);
}

void MenuVisibilityManager::setShowAudioSources(bool value)
{
    assign(showAudioSources_, value, &MenuVisibilityManager::showAudioSourcesChanged);
}

void MenuVisibilityManager::setShowListeningStats(bool value)
{
    assign(showListeningStats_, value, &MenuVisibilityManager::showListeningStatsChanged);
}

void MenuVisibilityManager::setShowRecentlyPlayed(bool value)
{
    assign(showRecentlyPlayed_, value, &MenuVisibilityManager::showRecentlyPlayedChanged);
}
