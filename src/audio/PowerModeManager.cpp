#include "audio/PowerModeManager.h"

#include "platform/AppContext.h"
#include "platform/MainQueue.h"
#include "platform/PowerSource.h"

#include <QJsonDocument>
#include <QJsonObject>

PowerModeManager& PowerModeManager::shared() { return AppContext::current().shared<PowerModeManager>(); }

PowerModeManager::PowerModeManager()
    : storedManualMode_(AppContext::current().defaults(), kManualMode, QStringLiteral("normal"))
    , storedSettings_(AppContext::current().defaults(), kSettingsKey)
{
    // Anything but the other two names, "normal" included, is the normal mode.
    const QString stored = storedManualMode_.value();
    if (stored == PowerModes::rawValue(PowerMode::lowPower))
        manualMode_ = PowerMode::lowPower;
    else if (stored == PowerModes::rawValue(PowerMode::powerUser))
        manualMode_ = PowerMode::powerUser;
    else
        manualMode_ = PowerMode::normal;

    settings_ = loadSettings();
    for (PowerMode mode : PowerModes::allCases())
        if (!settings_.contains(PowerModes::rawValue(mode)))
            settings_.insert(PowerModes::rawValue(mode), PowerModeSettings::defaults(mode));

    systemLowPowerEnabled_ = readSystemLowPower();
    connect(AppContext::current().platform().powerSource.get(), &PowerSource::lowPowerChanged, this,
            &PowerModeManager::powerStateChanged);
}

PowerModeManager::~PowerModeManager() = default;

QMap<QString, PowerModeSettings> PowerModeManager::loadSettings() const
{
    const std::optional<QByteArray> data = storedSettings_.stored();
    if (!data)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    // One bad record discards them all.
    QMap<QString, PowerModeSettings> decoded;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return {};
        const std::optional<PowerModeSettings> record = PowerModeSettings::fromJson(it.value().toObject());
        if (!record)
            return {};
        decoded.insert(it.key(), *record);
    }
    return decoded;
}

bool PowerModeManager::readSystemLowPower()
{
    return AppContext::current().platform().powerSource->isLowPowerEnabled();
}

void PowerModeManager::setManualMode(PowerMode mode)
{
    manualMode_ = mode;
    storedManualMode_.store(PowerModes::rawValue(mode));
    Q_EMIT manualModeChanged();
    Q_EMIT changed();
}

void PowerModeManager::setSettings(const QMap<QString, PowerModeSettings>& settings)
{
    settings_ = settings;
    QJsonObject object;
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    storedSettings_.store(QJsonDocument(object).toJson(QJsonDocument::Compact));
    Q_EMIT settingsChanged();
    Q_EMIT changed();
}

PowerMode PowerModeManager::effectiveMode() const { return systemLowPowerEnabled_ ? PowerMode::lowPower : manualMode_; }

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
    auto copy = settings_;
    copy.insert(PowerModes::rawValue(mode), PowerModeSettings::defaults(mode));
    setSettings(copy);
}

void PowerModeManager::powerStateChanged()
{
    dispatchMain(this, [this] {
        const bool lowPower = readSystemLowPower();
        if (lowPower == systemLowPowerEnabled_)
            return;
        systemLowPowerEnabled_ = lowPower;
        Q_EMIT systemLowPowerEnabledChanged();
        Q_EMIT changed();
    });
}
