#include "audio/PowerModeManager.h"
#include "design/ThemeManager.h"
#include "library/AnalyticsManager.h"
#include "library/KeyboardShortcutManager.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "pill/PillVisibilityManager.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Watch = std::function<QMetaObject::Connection(std::function<void()>)>;

// Connects a counter to one published property of a shared owner.
template <typename Owner, typename... Args>
Watch on(void (Owner::*signal)(Args...))
{
    return [signal](std::function<void()> seen) { return QObject::connect(&Owner::shared(), signal, seen); };
}

struct Row {
    std::string name;
    QString key;
    // Assigns one fixed value that differs from the default.
    std::function<void()> assign;
    // Where every assignment publishes, also of the held value; none where
    // the owner compares first.
    Watch published;
};

std::vector<Row> rows()
{
    using Pill = PillVisibilityManager;
    using Menu = MenuVisibilityManager;
    auto pill = [](const char* name, QString key, void (Pill::*set)(bool), void (Pill::*changed)(bool)) {
        return Row{name, std::move(key), [set] { (Pill::shared().*set)(false); }, on(changed)};
    };
    auto menu = [](const char* name, QString key, void (Menu::*set)(bool), void (Menu::*changed)(bool)) {
        return Row{name, std::move(key), [set] { (Menu::shared().*set)(false); }, on(changed)};
    };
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
    };
}

TEST(SettingsOwners, AssigningTheStoredValueAgainWritesNothingButStillPublishes)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        TestContext test;
        UserDefaults& defaults = test.context().defaults();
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
    }
}

} // namespace
