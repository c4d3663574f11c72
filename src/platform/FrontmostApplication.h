#pragma once

#include <QString>

#include <memory>
#include <optional>

// The application whose window is active.
class FrontmostApplication {
public:
    struct Application {
        QString bundleId; // empty when it has none
        qint64 pid = 0; // 0 when unknown
    };

    virtual ~FrontmostApplication() = default;
    // Nothing when no window is active.
    virtual std::optional<Application> frontmost() const = 0;

    // The X11 active window (_NET_ACTIVE_WINDOW) with its WM_CLASS and
    // _NET_WM_PID, on a display (empty: $DISPLAY). Known browsers get the
    // identifiers their macOS builds carry; everything else is named by its
    // WM_CLASS class.
    static std::unique_ptr<FrontmostApplication> createX11(const QString& displayName = QString());
};

// Where no active window can be seen: none is ever active.
class StandinFrontmostApplication final : public FrontmostApplication {
public:
    std::optional<Application> frontmost() const override { return std::nullopt; }
};
