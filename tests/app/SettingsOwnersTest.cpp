#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "design/ThemeManager.h"
#include "library/AnalyticsManager.h"
#include "library/KeyboardShortcutManager.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/NowPlayingService.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/WidgetManager.h"
#include "pill/PillVisibilityManager.h"
#include "platform/Permissions.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "support/FakePermissions.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "windows/OnboardingView.h"
#include "windows/OnboardingWindowController.h"

#include <QAbstractButton>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const QString kMusic = QStringLiteral("com.apple.Music");

using Watch = std::function<QMetaObject::Connection(std::function<void()>)>;

// Connects a counter to one published property of a shared owner.
template <typename Owner, typename... Args>
Watch on(void (Owner::*signal)(Args...))
{
    return [signal](std::function<void()> seen) { return QObject::connect(&Owner::shared(), signal, seen); };
}

struct Row {
    Row(std::string n, QString k, std::function<void()> a, Watch w = {}, std::function<void(TestContext&)> p = {})
        : name(std::move(n))
        , key(std::move(k))
        , assign(std::move(a))
        , published(std::move(w))
        , prepare(std::move(p))
    {}

    std::string name;
    QString key;
    // Assigns one fixed value that differs from the default.
    std::function<void()> assign;
    // Where every assignment publishes, also of the held value; none where
    // the owner compares first.
    Watch published;
    // Runs once in the row's context before the first assignment.
    std::function<void(TestContext&)> prepare;
};

// The status item of the desktop bar, whose place is stored when a drag ends.
struct DesktopItem {
    static inline const QString kName = QStringLiteral("orvella");
    std::unique_ptr<DesktopStatusBar> bar;
    StatusItem* item = nullptr;
};

// Built inside each row's context, so what a row holds goes before the context.
std::vector<Row> rows()
{
    using Pill = PillVisibilityManager;
    using Menu = MenuVisibilityManager;
    using Widget = WidgetManager;
    auto pill = [](const char* name, QString key, void (Pill::*set)(bool), void (Pill::*changed)(bool)) {
        return Row{name, std::move(key), [set] { (Pill::shared().*set)(false); }, on(changed)};
    };
    auto menu = [](const char* name, QString key, void (Menu::*set)(bool), void (Menu::*changed)(bool)) {
        return Row{name, std::move(key), [set] { (Menu::shared().*set)(false); }, on(changed)};
    };
    auto widget = [](const char* name, QString key, void (Widget::*set)(bool), bool value,
                     void (Widget::*changed)(bool)) {
        return Row{name, std::move(key), [set, value] { (Widget::shared().*set)(value); }, on(changed)};
    };
    auto desktop = std::make_shared<DesktopItem>();
    auto shortcut = [](const char* name, OrvellaShortcut which, std::optional<ShortcutBinding> binding) {
        return Row{name, KeyboardShortcutManager::defaultsKey(which),
                   [which, binding] { KeyboardShortcutManager::shared().setBinding(binding, which); },
                   on(&KeyboardShortcutManager::bindingsChanged)};
    };
    return {
        pill("pill album art", Pill::kShowAlbumArtKey, &Pill::setShowAlbumArt, &Pill::showAlbumArtChanged),
        pill("pill visualizer", Pill::kShowVisualizerKey, &Pill::setShowVisualizer, &Pill::showVisualizerChanged),
        pill("pill title", Pill::kShowTitleKey, &Pill::setShowTitle, &Pill::showTitleChanged),
        pill("pill previous", Pill::kShowPrevButtonKey, &Pill::setShowPrevButton, &Pill::showPrevButtonChanged),
        pill("pill next", Pill::kShowNextButtonKey, &Pill::setShowNextButton, &Pill::showNextButtonChanged),
        menu("menu up next", Menu::kShowUpNextKey, &Menu::setShowUpNext, &Menu::showUpNextChanged),
        menu("menu reactions", Menu::kShowReactionsKey, &Menu::setShowReactions, &Menu::showReactionsChanged),
        menu("menu power mode", Menu::kShowPowerModeKey, &Menu::setShowPowerMode, &Menu::showPowerModeChanged),
        menu("menu audio sources", Menu::kShowAudioSourcesKey, &Menu::setShowAudioSources,
             &Menu::showAudioSourcesChanged),
        menu("menu stats", Menu::kShowListeningStatsKey, &Menu::setShowListeningStats,
             &Menu::showListeningStatsChanged),
        menu("menu recent", Menu::kShowRecentlyPlayedKey, &Menu::setShowRecentlyPlayed,
             &Menu::showRecentlyPlayedChanged),
        {"theme mode", ThemeManager::kModeKey, [] { ThemeManager::shared().setModeProperty(OrvellaTheme::midnight); },
         on(&ThemeManager::modeChanged)},
        {"theme chosen", ThemeManager::kModeKey, [] { ThemeManager::shared().setMode(OrvellaTheme::dusk); }, {}},
        {"menu style",
         MenuStyleManager::kStyleKey,
         [] { MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass); },
         {}},
        {"power manual mode", PowerModeManager::kManualMode,
         [] { PowerModeManager::shared().setManualMode(PowerMode::powerUser); },
         on(&PowerModeManager::manualModeChanged)},
        {"power settings", PowerModeManager::kSettingsKey,
         [] {
             PowerModeManager::shared().updateSettings(PowerMode::normal,
                                                       [](PowerModeSettings& s) { s.visualizerFPS = 60; });
         },
         on(&PowerModeManager::settingsChanged)},
        {"power settings reset", PowerModeManager::kSettingsKey,
         [] { PowerModeManager::shared().resetToDefaults(PowerMode::lowPower); },
         on(&PowerModeManager::settingsChanged)},
        {"audio sources", AudioSourceManager::kStorageKey,
         [] { AudioSourceManager::shared().setEnabledSources(AudioSources{7}); },
         on(&AudioSourceManager::enabledSourcesChanged)},
        shortcut("shortcut chord", OrvellaShortcut::playPause, ShortcutBinding(0, 256)),
        shortcut("shortcut disabled", OrvellaShortcut::nextTrack, std::nullopt),
        {"shortcuts reset", KeyboardShortcutManager::defaultsKey(OrvellaShortcut::previousTrack),
         [] { KeyboardShortcutManager::shared().resetToDefaults(); }, on(&KeyboardShortcutManager::bindingsChanged)},
        {"usage opt-out", AnalyticsManager::kOptOutKey, [] { AnalyticsManager::shared().setOptedOut(true); }, {}},
        {"recently played cleared", RecentlyPlayedManager::kStorageKey, [] { RecentlyPlayedManager::shared().clear(); },
         on(&RecentlyPlayedManager::tracksChanged)},
        {"usage last ping", AnalyticsManager::kLastPingKey, [] { AnalyticsManager::shared().pingIfNeeded(); }, {}},
        {"usage install id",
         AnalyticsManager::kInstallIdKey,
         [] {
             // Opting in again makes a ping due at once.
             AnalyticsManager::shared().setOptedOut(false);
             AnalyticsManager::shared().pingIfNeeded();
         },
         {},
         [server = std::make_shared<std::unique_ptr<LocalHttpServer>>()](TestContext& test) {
             *server = std::make_unique<LocalHttpServer>();
             test.context().defaults().setString(AnalyticsManager::kEndpointKey,
                                                 (*server)->url(QStringLiteral("/ping")).toString());
         }},
        {"live capture switch", AudioBridge::kEnabledKey, [] { AudioBridge::shared().setEnabled(true); },
         on(&AudioBridge::isEnabledChanged)},
        {"live capture decided", AudioBridge::kDecidedKey, [] { AudioBridge::shared().setEnabled(false); },
         on(&AudioBridge::isEnabledChanged)},
        {"status item offset",
         DesktopStatusBar::offsetKey(DesktopItem::kName),
         [desktop] { desktop->item->setOffset(40); },
         {},
         [desktop](TestContext& test) {
             desktop->bar = std::make_unique<DesktopStatusBar>(test.context().defaults());
             desktop->item = desktop->bar->addItem(DesktopItem::kName);
         }},
        {"onboarding complete",
         OnboardingWindowController::kCompleteKey,
         [] {
             OnboardingWindowController::show();
             qobject_cast<QAbstractButton*>(OnboardingWindowController::current()->view()->getStartedButton())->click();
         },
         {}},
        {"permission cache",
         NowPlayingService::kPermissionKeyPrefix + kMusic,
         [] { NowPlayingService::hasAccess(kMusic); },
         {},
         [](TestContext& test) { test.permissions().statuses[kMusic] = Permissions::kGranted; }},
        widget("widget enabled", Widget::kEnabledKey, &Widget::setEnabled, true, &Widget::isEnabledChanged),
        widget("widget artwork", Widget::kShowArtworkKey, &Widget::setShowArtwork, false, &Widget::showArtworkChanged),
        widget("widget title", Widget::kShowTitleKey, &Widget::setShowTitle, false, &Widget::showTitleChanged),
        widget("widget artist", Widget::kShowArtistKey, &Widget::setShowArtist, false, &Widget::showArtistChanged),
        widget("widget progress", Widget::kShowProgressKey, &Widget::setShowProgress, false,
               &Widget::showProgressChanged),
        widget("widget transport", Widget::kShowTransportKey, &Widget::setShowTransport, false,
               &Widget::showTransportChanged),
        widget("widget lyric", Widget::kShowLyricKey, &Widget::setShowLyric, true, &Widget::showLyricChanged),
        widget("widget on top", Widget::kAlwaysOnTopKey, &Widget::setAlwaysOnTop, false, &Widget::alwaysOnTopChanged),
    };
}

TEST(SettingsOwners, AssigningTheStoredValueAgainWritesNothingButStillPublishes)
{
    const std::size_t count = rows().size();
    for (std::size_t i = 0; i < count; ++i) {
        // The folders are the test's, not the context's: without this a row
        // would start from the settings the row before it left.
        QFile::remove(UserDefaults::defaultPath());
        TestContext test;
        const Row row = rows()[i];
        SCOPED_TRACE(row.name);
        UserDefaults& defaults = test.context().defaults();
        if (row.prepare)
            row.prepare(test);
        row.assign();
        ASSERT_TRUE(defaults.contains(row.key));

        int published = 0;
        QMetaObject::Connection watching;
        if (row.published)
            watching = row.published([&] { ++published; });
        QSignalSpy writes(&defaults, &UserDefaults::changed);
        row.assign();
        int keyWrites = 0;
        for (const QList<QVariant>& write : writes)
            keyWrites += write.at(0).toString() == row.key;
        EXPECT_EQ(keyWrites, 0);
        if (row.published) {
            EXPECT_GE(published, 1);
        }
        QObject::disconnect(watching);
        test.advance(0);
    }
}

} // namespace
