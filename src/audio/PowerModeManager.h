#pragma once

#include "audio/PowerMode.h"
#include "platform/StoredSetting.h"

#include <QMap>
#include <QObject>

#include <functional>

// The user's power mode and the per-mode settings, with the system's
// low-power state on top. Persisted in the user defaults; GUI thread only.
class PowerModeManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kManualMode = QStringLiteral("com.quillfen.orvella.power.manualMode");
    static inline const QString kSettingsKey = QStringLiteral("com.quillfen.orvella.power.settings.v1");

    static PowerModeManager& shared();
    PowerModeManager();
    ~PowerModeManager() override;

    PowerMode manualMode() const { return manualMode_; }
    void setManualMode(PowerMode mode);
    QMap<QString, PowerModeSettings> settings() const { return settings_; }
    void setSettings(const QMap<QString, PowerModeSettings>& settings);
    bool systemLowPowerEnabled() const { return systemLowPowerEnabled_; }

    PowerMode effectiveMode() const;
    PowerModeSettings effectiveSettings() const;
    bool audioCaptureAllowed() const { return effectiveSettings().visualizerEnabled; }

    void updateSettings(PowerMode mode, const std::function<void(PowerModeSettings&)>& change);
    void resetToDefaults(PowerMode mode);
    // The system's power state may have changed (any thread): re-read on the
    // GUI thread, published only when it really changed.
    void powerStateChanged();

Q_SIGNALS:
    void manualModeChanged();
    void settingsChanged();
    void systemLowPowerEnabledChanged();
    // Any of the three above.
    void changed();

private:
    QMap<QString, PowerModeSettings> loadSettings() const;
    static bool readSystemLowPower();

    StoredSetting<QString> storedManualMode_;
    StoredSetting<QByteArray> storedSettings_;
    PowerMode manualMode_ = PowerMode::normal;
    QMap<QString, PowerModeSettings> settings_;
    bool systemLowPowerEnabled_ = false;
};
