#pragma once

#include <QObject>

#include <memory>

class QDBusConnection;

// The system's low-power state.
class PowerSource : public QObject {
    Q_OBJECT
public:
    ~PowerSource() override = default;
    virtual bool isLowPowerEnabled() const = 0;

    // power-profiles-daemon's "power-saver" profile, on the system bus or the
    // given one; never on while the daemon is absent.
    static std::unique_ptr<PowerSource> createPowerProfiles();
    static std::unique_ptr<PowerSource> createPowerProfiles(const QDBusConnection& bus);

Q_SIGNALS:
    // Emitted on the GUI thread whenever the state may have changed.
    void lowPowerChanged();
};

// For systems with no power-profile service: never in low power.
class StandinPowerSource final : public PowerSource {
    Q_OBJECT
public:
    bool isLowPowerEnabled() const override { return false; }
};
