#pragma once

#include "platform/FrontmostApplication.h"

// Whatever the test puts in front; nothing by default.
class FakeFrontmostApplication final : public FrontmostApplication {
public:
    std::optional<Application> frontmost() const override
    {
        ++reads;
        return front;
    }
    void setFront(const QString& bundleId, qint64 pid) { front = Application{bundleId, pid}; }

    std::optional<Application> front;
    mutable int reads = 0;
};
