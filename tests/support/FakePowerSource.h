#pragma once

#include "platform/PowerSource.h"

class FakePowerSource final : public PowerSource {
    Q_OBJECT
public:
    bool isLowPowerEnabled() const override { return lowPower_; }
    void setLowPower(bool on)
    {
        lowPower_ = on;
        Q_EMIT lowPowerChanged();
    }

private:
    bool lowPower_ = false;
};
