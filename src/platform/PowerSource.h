#pragma once

#include <QObject>

// The system's low-power state.
class PowerSource : public QObject {
    Q_OBJECT
public:
    ~PowerSource() override = default;
    virtual bool isLowPowerEnabled() const = 0;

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
