#include "platform/Platform.h"

#include "platform/Permissions.h"
#include "platform/PowerSource.h"
#include "platform/StatusBar.h"
#include "platform/Workspace.h"

Platform::Platform() = default;
Platform::~Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;

std::unique_ptr<Platform> Platform::createDesktop(UserDefaults& defaults)
{
    auto platform = std::make_unique<Platform>();
    platform->workspace = std::make_unique<StandinWorkspace>();
    platform->powerSource = std::make_unique<StandinPowerSource>();
    platform->permissions = std::make_unique<StandinPermissions>();
    platform->statusBar = std::make_unique<DesktopStatusBar>(defaults);
    return platform;
}
