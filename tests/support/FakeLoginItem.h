#pragma once

#include "platform/LoginItem.h"

// A login item whose system answers tests choose.
class FakeLoginItem final : public LoginItem {
public:
    Status status() const override { return currentStatus; }
    std::optional<QString> registerItem() override
    {
        ++registerCalls;
        if (failure)
            return failure;
        currentStatus = Status::enabled;
        return std::nullopt;
    }
    std::optional<QString> unregisterItem() override
    {
        ++unregisterCalls;
        if (failure)
            return failure;
        currentStatus = Status::notRegistered;
        return std::nullopt;
    }

    Status currentStatus = Status::notRegistered;
    std::optional<QString> failure; // the next calls fail with this
    int registerCalls = 0;
    int unregisterCalls = 0;
};
