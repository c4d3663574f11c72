#include "platform/Platform.h"

#include "platform/AudioOutputDevices.h"
#include "platform/BrowserPlayers.h"
#include "platform/Clipboard.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/FrontmostApplication.h"
#include "platform/GlobalHotKeys.h"
#include "platform/GlobalPointerWatch.h"
#include "platform/HapticFeedback.h"
#include "platform/KeyEventPoster.h"
#include "platform/LoginItem.h"
#include "platform/PanelWindowHints.h"
#include "platform/Permissions.h"
#include "platform/PowerSource.h"
#include "platform/ScriptRunner.h"
#include "platform/SecretStore.h"
#include "platform/StatusBar.h"
#include "platform/SystemMixSource.h"
#include "platform/Updater.h"
#include "platform/WidgetWindowHints.h"
#include "platform/Workspace.h"
#include "platform/mpris/MprisBridge.h"

Platform::Platform() = default;
Platform::~Platform() = default;
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;

std::unique_ptr<Platform> Platform::standins()
{
    auto platform = std::make_unique<Platform>();
    platform->workspace = std::make_unique<StandinWorkspace>();
    platform->powerSource = std::make_unique<StandinPowerSource>();
    platform->permissions = std::make_unique<StandinPermissions>();
    platform->statusBar = std::make_unique<StandinStatusBar>();
    platform->scriptRunner = std::make_unique<StandinScriptRunner>();
    platform->distributedNotifications = std::make_unique<StandinDistributedNotificationCenter>();
    platform->clipboard = std::make_unique<DesktopClipboard>();
    platform->systemMixSource = std::make_unique<StandinSystemMixSource>();
    platform->haptics = std::make_unique<StandinHapticFeedback>();
    platform->globalHotKeys = std::make_unique<StandinGlobalHotKeys>();
    platform->keyEventPoster = std::make_unique<StandinKeyEventPoster>();
    platform->frontmostApplication = std::make_unique<StandinFrontmostApplication>();
    platform->browserPlayers = std::make_unique<StandinBrowserPlayers>();
    platform->audioOutputs = std::make_unique<StandinAudioOutputDevices>();
    platform->loginItem = std::make_unique<StandinLoginItem>();
    platform->updater = std::make_unique<StandinUpdater>();
    platform->secretStore = SecretStore::createInMemory();
    platform->globalPointerWatch = std::make_unique<StandinGlobalPointerWatch>();
    platform->panelWindowHints = std::make_unique<StandinPanelWindowHints>();
    return platform;
}

std::unique_ptr<Platform> Platform::createDesktop(UserDefaults& defaults, DebugLog& log,
                                                  std::shared_ptr<const Clock> clock)
{
    auto platform = standins();
    platform->powerSource = PowerSource::createPowerProfiles();
    platform->statusBar = std::make_unique<DesktopStatusBar>(defaults);
    // The players over MPRIS, in place of the four stand-ins when a session bus is there.
    MprisBridge::install(*platform, log, std::move(clock));
    platform->systemMixSource = SystemMixSource::createPulse();
    platform->globalHotKeys = GlobalHotKeys::createX11();
    platform->keyEventPoster = KeyEventPoster::createX11();
    platform->frontmostApplication = FrontmostApplication::createX11();
    platform->audioOutputs = AudioOutputDevices::createPulse();
    platform->loginItem = LoginItem::createXdgAutostart();
    platform->secretStore = SecretStore::createKeyring();
    platform->globalPointerWatch = GlobalPointerWatch::createX11();
    platform->panelWindowHints = PanelWindowHints::createX11();
    platform->widgetWindowHints = WidgetWindowHints::createX11();
    return platform;
}
