#pragma once

#include <memory>

class AudioOutputDevices;
class BrowserPlayers;
class Clipboard;
class Clock;
class DebugLog;
class DistributedNotificationCenter;
class FrontmostApplication;
class GlobalHotKeys;
class GlobalPointerWatch;
class PanelWindowHints;
class HapticFeedback;
class KeyEventPoster;
class LoginItem;
class Permissions;
class ScriptRunner;
class SecretStore;
class PowerSource;
class StatusBar;
class SystemMixSource;
class Updater;
class UserDefaults;
class Workspace;
class WidgetWindowHints;

// The one place where the OS services are chosen. main builds the desktop
// set; tests, tools and benchmarks start from the stand-ins and put in their
// own. Every member is always set. Feature code reaches them through
// AppContext.
struct Platform {
    Platform();
    ~Platform();
    Platform(Platform&&) noexcept;
    Platform& operator=(Platform&&) noexcept;

    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<PowerSource> powerSource;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<ScriptRunner> scriptRunner;
    std::unique_ptr<DistributedNotificationCenter> distributedNotifications;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<SystemMixSource> systemMixSource;
    std::unique_ptr<HapticFeedback> haptics;
    std::unique_ptr<GlobalHotKeys> globalHotKeys;
    std::unique_ptr<KeyEventPoster> keyEventPoster;
    std::unique_ptr<FrontmostApplication> frontmostApplication;
    std::unique_ptr<BrowserPlayers> browserPlayers;
    std::unique_ptr<AudioOutputDevices> audioOutputs;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<SecretStore> secretStore;
    std::unique_ptr<GlobalPointerWatch> globalPointerWatch;
    std::unique_ptr<PanelWindowHints> panelWindowHints;
    std::unique_ptr<WidgetWindowHints> widgetWindowHints; // may be absent: a plain window

    // Every member a stand-in: no players, no bar, no keys, no sound.
    static std::unique_ptr<Platform> standins();
    // The Linux implementations, over the stand-ins where Linux has none.
    static std::unique_ptr<Platform> createDesktop(UserDefaults& defaults, DebugLog& log,
                                                   std::shared_ptr<const Clock> clock);
};
