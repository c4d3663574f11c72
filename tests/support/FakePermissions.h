#pragma once

#include "platform/Permissions.h"

#include <QMap>
#include <QStringList>

#include <atomic>

// Answers what the test sets; records the probes it was asked to run.
class FakePermissions final : public Permissions {
public:
    std::optional<int> automationStatus(const QString& bundleId) override
    {
        if (!statuses.contains(bundleId))
            return std::nullopt;
        return statuses.value(bundleId);
    }
    std::optional<int> requestAutomation(const QString& appName) override
    {
        requested.append(appName);
        return requestError;
    }
    bool isAccessibilityTrusted() override { return accessibilityTrusted; }
    bool isCaptureAuthorized() override { return captureAuthorized; }

    QMap<QString, int> statuses;
    std::optional<int> requestError;
    QStringList requested;
    bool accessibilityTrusted = true;
    bool captureAuthorized = true;
};
