#pragma once

#include <QString>

#include <optional>

// The privacy permissions the behaviour asks about. Linux has none of them,
// so the stand-in answers as a system that has granted everything.
class Permissions {
public:
    virtual ~Permissions() = default;

    static constexpr int kGranted = 0;
    static constexpr int kTargetNotRunning = -600;
    static constexpr int kRefused = -1743;

    // The system's answer on sending automation events to the application,
    // without prompting; nothing when the target cannot be named.
    virtual std::optional<int> automationStatus(const QString& bundleId) = 0;
    // Runs the probe that makes the system ask the user; the error number, if
    // the probe failed. Blocking: call off the GUI thread.
    virtual std::optional<int> requestAutomation(const QString& appName) = 0;
    virtual bool isAccessibilityTrusted() = 0;
    virtual bool isCaptureAuthorized() = 0;
};

class StandinPermissions final : public Permissions {
public:
    std::optional<int> automationStatus(const QString&) override { return kGranted; }
    std::optional<int> requestAutomation(const QString&) override { return std::nullopt; }
    bool isAccessibilityTrusted() override { return true; }
    bool isCaptureAuthorized() override { return true; }
};
