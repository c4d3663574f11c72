#include "audio/PowerModeManager.h"

#include "platform/AppContext.h"

PowerModeManager& PowerModeManager::shared() { return AppContext::current().shared<PowerModeManager>(); }

PowerModeManager::PowerModeManager() = default;
PowerModeManager::~PowerModeManager() = default;

void PowerModeManager::setManualMode(PowerMode mode)
{
    manualMode_ = mode;
    Q_EMIT manualModeChanged();
    Q_EMIT changed();
}

void PowerModeManager::setSettings(const QMap<QString, PowerModeSettings>& settings)
{
    settings_ = settings;
    Q_EMIT settingsChanged();
    Q_EMIT changed();
}

PowerMode PowerModeManager::effectiveMode() const
{
    return systemLowPowerEnabled_ ? PowerMode::lowPower : manualMode_;
}

PowerModeSettings PowerModeManager::effectiveSettings() const
{
    const PowerMode mode = effectiveMode();
    return settings_.value(PowerModes::rawValue(mode), PowerModeSettings::defaults(mode));
}

void PowerModeManager::updateSettings(PowerMode mode, const std::function<void(PowerModeSettings&)>& change)
{
    auto copy = settings_;
    PowerModeSettings record = copy.value(PowerModes::rawValue(mode), PowerModeSettings::defaults(mode));
    change(record);
    copy.insert(PowerModes::rawValue(mode), record);
    setSettings(copy);
}

void PowerModeManager::resetToDefaults(PowerMode mode)
{
    updateSettings(mode, [mode](PowerModeSettings& s) { s = PowerModeSettings::defaults(mode); });
}

void PowerModeManager::powerStateChanged() {}
