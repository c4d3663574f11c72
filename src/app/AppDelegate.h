#pragma once

#include "app/MenuModel.h"
#include "panels/OrvellaMenuItem.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AudioDeviceManager;
class MainMenu;
class NowPlayingService;
class OrvellaMenuPanel;
class OrvellaPreviewPanel;
class QMenu;
class QMouseEvent;
class StatusItem;

// The application's spine: owns the one now-playing service, builds the main
// menu, puts the pill into the status bar and keeps the item as wide as the
// pill's visible elements, and switches system-audio capture as playback and
// the power mode change. One lives for the whole process; GUI thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static inline const QString kStatusItemAutosaveName = QStringLiteral("OrvellaPlayer");
    static constexpr double kAudioRetryInterval = 30.0;
    // "ORV" and a zero byte as a big-endian four-character code.
    static constexpr std::uint32_t kHotKeySignature = 0x4F525600;

    AppDelegate();
    ~AppDelegate() override;

    // Called once, when the event loop has started.
    void applicationDidFinishLaunching();

    NowPlayingService& service() const { return *service_; }
    AudioDeviceManager& audioManager() const { return *audioManager_; }
    StatusItem* statusItem() const { return statusItem_; }
    QWidget* hosting() const { return hosting_; }
    MainMenu* mainMenu() const { return mainMenu_.get(); }

    // Right-click menus, made afresh from the current state at each call.
    MenuModel buildMenu();
    std::vector<OrvellaMenuItem> buildLiquidGlassItems();
    void presentRightClickMenu(QMouseEvent* event);
    void togglePreview();
    OrvellaMenuPanel* liveMenuPanel() const { return liveMenuPanel_.get(); }
    OrvellaPreviewPanel* livePreviewPanel() const { return livePreviewPanel_.get(); }

    // Menu actions; values come in the sender's tag, state or represented
    // object, and a value that cannot be read does nothing.
    void openInApp();
    void copySongLink();
    void toggleLoveTrack(const MenuModelItem& sender);
    void toggleDislikeTrack(const MenuModelItem& sender);
    void playUpNextTrack(const MenuModelItem& sender);
    void setSleepTimer(const MenuModelItem& sender);
    void cancelSleepTimer();
    void switchAudioDevice(const MenuModelItem& sender);
    void copyRecentTrack(const MenuModelItem& sender);
    void clearRecentlyPlayed();
    void setPowerMode(const MenuModelItem& sender);
    void openPowerModeSettings();
    void toggleAudioSource(const MenuModelItem& sender);
    void toggleWidget();
    void showSettings();
    void spotifyQueueRefreshed();
    void quitApp();

    // Capture gating: start capture while something uses it (the pill's
    // meter while playing, or following system audio) and the power mode
    // allows it, otherwise stop it. Decides afresh on every call.
    void applyPowerModeToAudioCapture();
    // The system's power state may have changed: re-apply on the next turn.
    void powerModeMaybeChanged();

    // The registered global hot keys, one entry per attempt; nothing where
    // the chord was refused.
    const std::vector<std::optional<GlobalHotKeys::Ref>>& hotKeyRefs() const { return hotKeyRefs_; }

private:
    void buildMainMenu();
    void setupApp();
    void bindPillVisibilityToStatusItem();
    void setupGlobalShortcuts();
    void applyShortcuts();
    void handleHotKey(std::uint32_t id);
    static bool hotKeyHandler(const std::optional<GlobalHotKeys::HotKeyId>& hotKey,
                              const QPointer<AppDelegate>& delegate);
    void startAudioCapture();
    void hideApplication();
    // The status item's frame on screen, while the pill is in it.
    std::optional<QRect> statusItemFrame() const;
    template <typename Panel>
    void releasePanel(std::unique_ptr<Panel>& field, Panel* closed);
    template <typename Panel>
    void replacePanel(std::unique_ptr<Panel>& field, std::unique_ptr<Panel> panel);

    StatusItem* statusItem_ = nullptr;
    const std::unique_ptr<NowPlayingService> service_;
    const std::unique_ptr<AudioDeviceManager> audioManager_;
    QPointer<QWidget> hosting_;
    std::vector<QMetaObject::Connection> observers_;
    ScheduledTask audioRetryTimer_;
    QMetaObject::Connection playingObserver_;
    // The other inputs of the capture rule: the source followed, the two switches.
    std::vector<QMetaObject::Connection> captureObservers_;
    QMetaObject::Connection powerStateObserver_;
    std::unique_ptr<OrvellaPreviewPanel> livePreviewPanel_;
    std::unique_ptr<OrvellaMenuPanel> liveMenuPanel_;
    std::unique_ptr<MainMenu> mainMenu_;
    std::vector<std::optional<GlobalHotKeys::Ref>> hotKeyRefs_;
};
