#include "app/AppDelegate.h"

#include "app/ClassicMenuBuilder.h"
#include "app/LiquidGlassMenuBuilder.h"
#include "app/MainMenu.h"
#include "app/StatusHostingView.h"
#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "audio/PowerModeSettingsWindowController.h"
#include "library/AnalyticsManager.h"
#include "library/AudioDeviceManager.h"
#include "library/KeyboardShortcutManager.h"
#include "library/ListeningStats.h"
#include "library/RecentlyPlayedManager.h"
#include "library/UpdaterManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/NowPlayingService.h"
#include "online/SpotifyAPI.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/OrvellaMenuPanel.h"
#include "panels/OrvellaPreviewPanel.h"
#include "panels/WidgetManager.h"
#include "pill/MenuBarPlayerView.h"
#include "pill/PillNotifications.h"
#include "pill/PillVisibilityManager.h"
#include "platform/AppContext.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerSource.h"
#include "platform/StatusBar.h"
#include "windows/OnboardingWindowController.h"
#include "windows/SettingsWindowController.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace {

int pixels(double points) { return int(std::lround(points)); }

// The two web players that recently played tracks link to.
const QString kSpotifyWebPlayer = QStringLiteral("https://open.spotify.com");
const QString kMusicWebPlayer = QStringLiteral("https://music.apple.com");

// The editing commands go to whatever has the keyboard, if it knows them.
void sendToFocusWidget(const char* command)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    const QByteArray signature = QByteArray(command) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, command);
}

} // namespace

AppDelegate::AppDelegate()
    : service_(std::make_unique<NowPlayingService>())
    , audioManager_(std::make_unique<AudioDeviceManager>())
{}

AppDelegate::~AppDelegate()
{
    // The item's view shows the service, which goes with this delegate.
    if (statusItem_)
        AppContext::current().platform().statusBar->removeItem(statusItem_);
}

void AppDelegate::applicationDidFinishLaunching()
{
    buildMainMenu();
    UpdaterManager::shared();
    AnalyticsManager::shared().pingIfNeeded();
    // The account's tokens are asked of the keyring now, so the first menu
    // already knows whether it is connected.
    SpotifyAuthManager::shared();
    startAudioCapture();
    NotificationCenter& notifications = AppContext::current().notifications();
    observers_.push_back(notifications.addObserver(SpotifyAPI::queueRefreshedNotification, this,
                                                   [this](const QVariantMap&) { spotifyQueueRefreshed(); }));
    observers_.push_back(notifications.addObserver(NotificationName::orvellaTogglePreview, this,
                                                   [this](const QVariantMap&) { togglePreview(); }));
    setupApp();
}

void AppDelegate::buildMainMenu()
{
    auto menu = std::make_unique<QMenu>();
    QMenu* application = menu->addMenu(QString());
    QAction* hide = application->addAction(QStringLiteral("Hide Orvella"));
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(hide, &QAction::triggered, this, [this] { hideApplication(); });
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("Quit Orvella"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] { quitApp(); });

    QMenu* edit = menu->addMenu(QStringLiteral("Edit"));
    struct EditItem {
        const char* title;
        QKeySequence key;
        const char* command;
    };
    const EditItem items[] = {
        {"Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"},
        {"Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redo"},
        {nullptr, {}, nullptr},
        {"Cut", QKeySequence(Qt::CTRL | Qt::Key_X), "cut"},
        {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "copy"},
        {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "paste"},
        {"Select All", QKeySequence(Qt::CTRL | Qt::Key_A), "selectAll"},
    };
    for (const EditItem& item : items) {
        if (!item.title) {
            edit->addSeparator();
            continue;
        }
        QAction* action = edit->addAction(QString::fromLatin1(item.title));
        action->setShortcut(item.key);
        const char* command = item.command;
        connect(action, &QAction::triggered, this, [command] { sendToFocusWidget(command); });
    }
    mainMenu_ = std::make_unique<MainMenu>(std::move(menu));
}

void AppDelegate::setupApp()
{
    const double width = PillVisibilityManager::shared().preferredPillWidth();
    statusItem_ = AppContext::current().platform().statusBar->addItem(kStatusItemAutosaveName);
    statusItem_->setLength(width);

    auto* hosting = new StatusHostingView(new MenuBarPlayerView(service_.get()));
    hosting->setStatusItem(statusItem_);
    QPointer<AppDelegate> weakSelf(this);
    hosting->setRightClickHandler([weakSelf](QMouseEvent& event) {
        if (weakSelf)
            weakSelf->presentRightClickMenu(&event);
    });
    hosting->setContextMenuProvider([weakSelf]() -> std::unique_ptr<QMenu> {
        return weakSelf ? weakSelf->buildMenu().toQMenu() : std::make_unique<QMenu>();
    });
    hosting_ = hosting;
    hosting_->setGeometry(0, 0, pixels(width), StatusBar::kThickness);
    hosting_->setAutoFillBackground(false);
    statusItem_->setView(hosting_);

    bindPillVisibilityToStatusItem();
    setupGlobalShortcuts();
    WidgetManager::shared().setService(service_.get());
    WidgetManager::shared().restoreIfNeeded();
    OnboardingWindowController::showIfNeeded();
}

void AppDelegate::bindPillVisibilityToStatusItem()
{
    // Announced before the switch is stored: the width is read a turn later.
    observers_.push_back(connect(&PillVisibilityManager::shared(), &PillVisibilityManager::aboutToChange, this, [this] {
        dispatchMain(this, [this] {
            const double width = PillVisibilityManager::shared().preferredPillWidth();
            if (!statusItem_)
                return;
            statusItem_->setLength(width);
            if (hosting_) {
                const QRect frame = hosting_->geometry();
                hosting_->setGeometry(frame.x(), frame.y(), pixels(width), frame.height());
            }
        });
    }));
}

void AppDelegate::setupGlobalShortcuts()
{
    const QPointer<AppDelegate> weakSelf(this);
    AppContext::current().platform().globalHotKeys->installHandler(
        [weakSelf](const std::optional<GlobalHotKeys::HotKeyId>& hotKey) { return hotKeyHandler(hotKey, weakSelf); });
    applyShortcuts();
    observers_.push_back(AppContext::current().notifications().addObserver(
        NotificationName::orvellaShortcutsChanged, this, [this](const QVariantMap&) { applyShortcuts(); }));
}

void AppDelegate::applyShortcuts()
{
    GlobalHotKeys* hotKeys = AppContext::current().platform().globalHotKeys.get();
    // All old chords go before any new one is taken, so a chord moved to
    // another shortcut is free again.
    for (const auto& ref : hotKeyRefs_)
        if (ref)
            hotKeys->unregisterHotKey(*ref);
    hotKeyRefs_.clear();
    for (const OrvellaShortcut shortcut : OrvellaShortcuts::allCases) {
        const auto binding = KeyboardShortcutManager::shared().binding(shortcut);
        if (!binding)
            continue;
        const GlobalHotKeys::HotKeyId hotKeyId{kHotKeySignature, OrvellaShortcuts::carbonID(shortcut)};
        const auto ref = hotKeys->registerHotKey(binding->keyCode, binding->modifiers, hotKeyId);
        hotKeyRefs_.push_back(ref);
        // Desktops hold chords of their own (GNOME and sway take the default
        // ones), and a refusal would otherwise go unnoticed.
        if (!ref)
            AppContext::current().log().append(
                QStringLiteral("HotKeys"),
                QStringLiteral("%1 shortcut %2 refused: another program holds it or the keyboard lacks the key")
                    .arg(OrvellaShortcuts::displayName(shortcut), binding->displayString()));
    }
}

bool AppDelegate::hotKeyHandler(const std::optional<GlobalHotKeys::HotKeyId>& hotKey,
                                const QPointer<AppDelegate>& delegate)
{
    if (!delegate)
        return false;
    // An event without an identifier reads as id 0, which matches nothing.
    const std::uint32_t id = hotKey ? hotKey->id : 0;
    dispatchMain(delegate.data(), [delegate, id] {
        if (delegate)
            delegate->handleHotKey(id);
    });
    return true;
}

void AppDelegate::handleHotKey(std::uint32_t id)
{
    for (const OrvellaShortcut shortcut : OrvellaShortcuts::allCases) {
        if (OrvellaShortcuts::carbonID(shortcut) != id)
            continue;
        switch (shortcut) {
        case OrvellaShortcut::playPause:
            service_->togglePlayPause();
            break;
        case OrvellaShortcut::nextTrack:
            service_->nextTrack();
            break;
        case OrvellaShortcut::previousTrack:
            service_->previousTrack();
            break;
        }
        return;
    }
}

MenuModel AppDelegate::buildMenu() { return ClassicMenuBuilder::build(*this); }

std::vector<OrvellaMenuItem> AppDelegate::buildLiquidGlassItems() { return LiquidGlassMenuBuilder::build(*this); }

std::optional<QRect> AppDelegate::statusItemFrame() const
{
    if (!hosting_ || !statusItem_ || statusItem_->view() != hosting_)
        return std::nullopt;
    return statusItem_->screenRect();
}

void AppDelegate::presentRightClickMenu(QMouseEvent* event)
{
    if (livePreviewPanel_)
        livePreviewPanel_->close();

    if (MenuStyleManager::shared().style() == OrvellaMenuStyle::classic) {
        QMenu* menu = buildMenu().toQMenu().release();
        connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        QPoint at = hosting_ ? hosting_->mapToGlobal(QPoint()) : QPoint();
        if (event)
            at = event->globalPosition().toPoint();
        menu->popup(at);
        return;
    }

    if (liveMenuPanel_) {
        liveMenuPanel_->close();
        return;
    }
    const std::optional<QRect> frame = statusItemFrame();
    if (!frame)
        return;
    QPointer<AppDelegate> weakSelf(this);
    auto panel = std::make_unique<OrvellaMenuPanel>(
        [weakSelf] { return weakSelf ? weakSelf->buildLiquidGlassItems() : std::vector<OrvellaMenuItem>(); }, *frame);
    OrvellaMenuPanel* opened = panel.get();
    panel->onClose = [weakSelf, opened] {
        if (weakSelf)
            weakSelf->releasePanel(weakSelf->liveMenuPanel_, opened);
    };
    // The classic menu's keys work while the glass one is open, too.
    panel->keyCommands = {
        {ClassicMenuBuilder::kSettingsKey,
         [weakSelf] {
             if (weakSelf)
                 weakSelf->showSettings();
         }},
        {ClassicMenuBuilder::kQuitKey,
         [weakSelf] {
             if (weakSelf)
                 weakSelf->quitApp();
         }},
    };
    replacePanel(liveMenuPanel_, std::move(panel));
    liveMenuPanel_->present();
}

void AppDelegate::togglePreview()
{
    if (livePreviewPanel_) {
        livePreviewPanel_->close();
        return;
    }
    if (liveMenuPanel_)
        liveMenuPanel_->close();
    const std::optional<QRect> frame = statusItemFrame();
    if (!frame)
        return;
    QPointer<AppDelegate> weakSelf(this);
    auto panel = std::make_unique<OrvellaPreviewPanel>(service_.get(), *frame);
    OrvellaPreviewPanel* opened = panel.get();
    panel->onClose = [weakSelf, opened] {
        if (weakSelf)
            weakSelf->releasePanel(weakSelf->livePreviewPanel_, opened);
    };
    replacePanel(livePreviewPanel_, std::move(panel));
    livePreviewPanel_->present();
}

template <typename Panel>
void AppDelegate::releasePanel(std::unique_ptr<Panel>& field, Panel* closed)
{
    // A late close of a replaced panel must not drop its successor. The panel
    // is usually still on the stack of its own close, so it goes a turn later.
    if (field.get() == closed)
        field.release()->deleteLater();
}

template <typename Panel>
void AppDelegate::replacePanel(std::unique_ptr<Panel>& field, std::unique_ptr<Panel> panel)
{
    if (field)
        field.release()->deleteLater();
    field = std::move(panel);
}

void AppDelegate::openInApp() { service_->openInApp(); }

void AppDelegate::copySongLink() { service_->copySongLink(); }

void AppDelegate::toggleLoveTrack(const MenuModelItem& sender)
{
    if (sender.checked)
        service_->runScriptIfMusic(NowPlayingService::MusicStatement::clearLoved);
    else
        service_->loveCurrentTrack();
}

void AppDelegate::toggleDislikeTrack(const MenuModelItem& sender)
{
    if (sender.checked)
        service_->runScriptIfMusic(NowPlayingService::MusicStatement::clearDisliked);
    else
        service_->dislikeCurrentTrack();
}

void AppDelegate::playUpNextTrack(const MenuModelItem& sender)
{
    if (sender.tag >= 1)
        service_->playUpNextTrack(sender.tag);
}

void AppDelegate::setSleepTimer(const MenuModelItem& sender)
{
    if (sender.tag < std::numeric_limits<int>::min() || sender.tag > std::numeric_limits<int>::max())
        return;
    service_->setSleepTimer(int(sender.tag));
}

void AppDelegate::cancelSleepTimer() { service_->cancelSleepTimer(); }

void AppDelegate::switchAudioDevice(const MenuModelItem& sender)
{
    if (sender.tag < 0 || sender.tag > std::numeric_limits<std::uint32_t>::max())
        return;
    audioManager_->setOutputDevice(std::uint32_t(sender.tag));
}

void AppDelegate::copyRecentTrack(const MenuModelItem& sender)
{
    // The row carries its track: tracks starting while the menu is open shift
    // the list, and a track that has left it can still be copied.
    if (sender.representedObject.typeId() != qMetaTypeId<PlayedTrack>())
        return;
    const PlayedTrack track = sender.representedObject.value<PlayedTrack>();
    // Everything but letters, digits and "-._~" is encoded, so the query
    // cannot change the address.
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(track.title + QLatin1Char(' ') + track.artist));
    QString text;
    if (track.source == QStringLiteral("spotify"))
        text = kSpotifyWebPlayer + QStringLiteral("/search/") + query;
    else if (track.source == QStringLiteral("appleMusic"))
        text = kMusicWebPlayer + QStringLiteral("/search?term=") + query;
    else
        text = ClassicMenuBuilder::joined(track.title, track.artist);
    AppContext::current().platform().clipboard->setText(text);
}

void AppDelegate::clearRecentlyPlayed() { RecentlyPlayedManager::shared().clear(); }

void AppDelegate::setPowerMode(const MenuModelItem& sender)
{
    if (sender.representedObject.typeId() != QMetaType::QString)
        return;
    const std::optional<PowerMode> mode = PowerModes::fromRawValue(sender.representedObject.toString());
    if (!mode)
        return;
    PowerModeManager::shared().setManualMode(*mode);
    applyPowerModeToAudioCapture();
}

void AppDelegate::openPowerModeSettings() { PowerModeSettingsWindowController::show(); }

void AppDelegate::toggleAudioSource(const MenuModelItem& sender)
{
    if (sender.representedObject.typeId() != QMetaType::QString)
        return;
    const QString raw = sender.representedObject.toString();
    if (raw == QStringLiteral("appleMusic"))
        AudioSourceManager::shared().toggle(AudioSources::appleMusic());
    else if (raw == QStringLiteral("spotify"))
        AudioSourceManager::shared().toggle(AudioSources::spotify());
    else if (raw == QStringLiteral("systemAudio"))
        AudioSourceManager::shared().toggle(AudioSources::systemAudio());
}

void AppDelegate::toggleWidget() { WidgetManager::shared().setEnabled(!WidgetManager::shared().isEnabled()); }

void AppDelegate::showSettings() { SettingsWindowController::shared().show(); }

// An open classic menu keeps its rows; the glass menu reads the queue when it
// next draws.
void AppDelegate::spotifyQueueRefreshed() {}

void AppDelegate::quitApp()
{
    // Listening counted since the last periodic save would be lost otherwise.
    service_->stats().savePending();
    QCoreApplication::quit();
}

void AppDelegate::hideApplication()
{
    // Like hiding an application: its windows go, its status item stays.
    const QWidget* statusWindow = hosting_ ? hosting_->window() : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != statusWindow)
            window->hide();
}

void AppDelegate::startAudioCapture()
{
    // Equal consecutive values apply once; the current value counts as the
    // first one and arrives a turn after subscribing.
    disconnect(playingObserver_);
    auto last = std::make_shared<std::optional<bool>>();
    auto deliver = [this, last](bool playing) {
        if (*last == playing)
            return;
        *last = playing;
        dispatchMain(this, [this] { applyPowerModeToAudioCapture(); });
    };
    playingObserver_ = connect(service_.get(), &NowPlayingService::isPlayingChanged, this, deliver);
    deliver(service_->isPlaying());

    // The rule also reads the source followed and both switches; a change of
    // any of them applies it again on the next turn.
    for (const QMetaObject::Connection& connection : captureObservers_)
        disconnect(connection);
    captureObservers_.clear();
    auto lastPlayer = std::make_shared<NowPlayingService::Player>(service_->activePlayer());
    captureObservers_.push_back(connect(service_.get(), &NowPlayingService::activePlayerChanged, this,
                                        [this, lastPlayer](NowPlayingService::Player player) {
                                            if (*lastPlayer == player)
                                                return;
                                            *lastPlayer = player;
                                            dispatchMain(this, [this] { applyPowerModeToAudioCapture(); });
                                        }));
    const auto reapply = [this] { dispatchMain(this, [this] { applyPowerModeToAudioCapture(); }); };
    captureObservers_.push_back(connect(&AudioBridge::shared(), &AudioBridge::isEnabledChanged, this, reapply));
    captureObservers_.push_back(
        connect(&PillVisibilityManager::shared(), &PillVisibilityManager::showVisualizerChanged, this, reapply));

    applyPowerModeToAudioCapture();

    // The power-mode manager re-reads the state on its own queued turn; made
    // first, that turn comes before ours.
    PowerModeManager::shared();
    disconnect(powerStateObserver_);
    powerStateObserver_ = connect(AppContext::current().platform().powerSource.get(), &PowerSource::lowPowerChanged,
                                  this, &AppDelegate::powerModeMaybeChanged);

    // Restarts capture that stopped or failed while playback went on; idle
    // while paused.
    Scheduler& scheduler = AppContext::current().scheduler();
    audioRetryTimer_ = ScheduledTask(&scheduler, scheduler.every(kAudioRetryInterval, this, [this] {
        if (service_->isPlaying() || service_->activePlayer() == NowPlayingService::Player::systemAudio)
            applyPowerModeToAudioCapture();
    }));
}

void AppDelegate::applyPowerModeToAudioCapture()
{
    // Following system audio needs capture also through its silences, or
    // the silence that pauses it would also end the listening that hears it
    // come back.
    const bool meter = service_->isPlaying() && PillVisibilityManager::shared().showVisualizer();
    const bool following = service_->activePlayer() == NowPlayingService::Player::systemAudio;
    if ((meter || following) && PowerModeManager::shared().audioCaptureAllowed())
        AudioBridge::shared().start();
    else
        AudioBridge::shared().stop();
}

void AppDelegate::powerModeMaybeChanged()
{
    dispatchMain(this, [this] { applyPowerModeToAudioCapture(); });
}
