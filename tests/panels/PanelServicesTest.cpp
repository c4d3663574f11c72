#include "design/AnimationDriver.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/OrvellaMenuPanel.h"
#include "panels/OrvellaPreviewPanel.h"
#include "panels/WidgetManager.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PanelServices : ::testing::Test {
    TestContext test;
    UserDefaults& defaults() { return test.context().defaults(); }
};

TEST(OrvellaMenuStyles, RawValuesRoundTripAndOtherTextsGiveNone)
{
    for (OrvellaMenuStyle style : {OrvellaMenuStyle::liquidGlass, OrvellaMenuStyle::classic})
        EXPECT_EQ(OrvellaMenuStyles::fromRawValue(OrvellaMenuStyles::rawValue(style)), style);
    EXPECT_EQ(OrvellaMenuStyles::rawValue(OrvellaMenuStyle::liquidGlass), QStringLiteral("liquidGlass"));
    EXPECT_EQ(OrvellaMenuStyles::displayName(OrvellaMenuStyle::liquidGlass), QStringLiteral("Liquid Glass"));
    EXPECT_EQ(OrvellaMenuStyles::displayName(OrvellaMenuStyle::classic), QStringLiteral("Classic"));
    for (const char* other : {"", "LiquidGlass", "glass", "classic "})
        EXPECT_EQ(OrvellaMenuStyles::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST_F(PanelServices, OnlyTheGlassTextSelectsTheGlassStyle)
{
    struct Case {
        std::optional<QString> stored;
        OrvellaMenuStyle expected;
    };
    const Case cases[] = {
        {std::nullopt, OrvellaMenuStyle::classic},
        {QStringLiteral("liquidGlass"), OrvellaMenuStyle::liquidGlass},
        {QStringLiteral("classic"), OrvellaMenuStyle::classic},
        {QStringLiteral("glass"), OrvellaMenuStyle::classic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        if (c.stored)
            defaults().setString(MenuStyleManager::kStyleKey, *c.stored);
        else
            defaults().remove(MenuStyleManager::kStyleKey);
        EXPECT_EQ(MenuStyleManager().style(), c.expected);
    }
}

TEST_F(PanelServices, SetStyleStoresOnlyAChange)
{
    MenuStyleManager& manager = MenuStyleManager::shared();
    QSignalSpy changes(&manager, &MenuStyleManager::styleChanged);
    manager.setStyle(OrvellaMenuStyle::classic);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(defaults().contains(MenuStyleManager::kStyleKey));
    manager.setStyle(OrvellaMenuStyle::liquidGlass);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(defaults().string(MenuStyleManager::kStyleKey), QStringLiteral("liquidGlass"));
}

struct MenuSwitch {
    const char* key;
    bool (MenuVisibilityManager::*get)() const;
    void (MenuVisibilityManager::*set)(bool);
    void (MenuVisibilityManager::*changed)(bool);
};

const MenuSwitch kMenuSwitches[] = {
    {"orvella.menu.show.upNext", &MenuVisibilityManager::showUpNext, &MenuVisibilityManager::setShowUpNext,
     &MenuVisibilityManager::showUpNextChanged},
    {"orvella.menu.show.reactions", &MenuVisibilityManager::showReactions, &MenuVisibilityManager::setShowReactions,
     &MenuVisibilityManager::showReactionsChanged},
    {"orvella.menu.show.powerMode", &MenuVisibilityManager::showPowerMode, &MenuVisibilityManager::setShowPowerMode,
     &MenuVisibilityManager::showPowerModeChanged},
    {"orvella.menu.show.audioSources", &MenuVisibilityManager::showAudioSources,
     &MenuVisibilityManager::setShowAudioSources, &MenuVisibilityManager::showAudioSourcesChanged},
    {"orvella.menu.show.stats", &MenuVisibilityManager::showListeningStats,
     &MenuVisibilityManager::setShowListeningStats, &MenuVisibilityManager::showListeningStatsChanged},
    {"orvella.menu.show.recent", &MenuVisibilityManager::showRecentlyPlayed,
     &MenuVisibilityManager::setShowRecentlyPlayed, &MenuVisibilityManager::showRecentlyPlayedChanged},
};

TEST_F(PanelServices, MenuSwitchesStartOnAndStartingWritesNothing)
{
    QSignalSpy writes(&defaults(), &UserDefaults::changed);
    const MenuVisibilityManager& manager = MenuVisibilityManager::shared();
    for (const MenuSwitch& s : kMenuSwitches) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE((manager.*s.get)());
        EXPECT_FALSE(defaults().contains(QString::fromLatin1(s.key)));
    }
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(PanelServices, AStoredMenuSwitchCountsOnlyAsABoolean)
{
    struct Case {
        const char* name;
        void (*store)(UserDefaults&, const QString&);
        bool expected;
    };
    const Case cases[] = {
        {"false", [](UserDefaults& d, const QString& k) { d.setBool(k, false); }, false},
        {"true", [](UserDefaults& d, const QString& k) { d.setBool(k, true); }, true},
        {"the text NO", [](UserDefaults& d, const QString& k) { d.setString(k, QStringLiteral("NO")); }, true},
        {"the integer 0", [](UserDefaults& d, const QString& k) { d.setInteger(k, 0); }, true},
    };
    for (const Case& c : cases) {
        for (const MenuSwitch& s : kMenuSwitches) {
            SCOPED_TRACE(std::string(s.key) + " holding " + c.name);
            c.store(defaults(), QString::fromLatin1(s.key));
            const MenuVisibilityManager manager;
            EXPECT_EQ((manager.*s.get)(), c.expected);
        }
    }
    // Reading left the odd values as they were.
    EXPECT_EQ(defaults().integer(QStringLiteral("orvella.menu.show.upNext")), 0);
}

TEST_F(PanelServices, EveryMenuSwitchAssignmentPublishesAndTheChoiceSurvivesARestart)
{
    MenuVisibilityManager& manager = MenuVisibilityManager::shared();
    for (const MenuSwitch& s : kMenuSwitches) {
        SCOPED_TRACE(s.key);
        QSignalSpy published(&manager, s.changed);
        (manager.*s.set)(false);
        (manager.*s.set)(false); // the current value again
        ASSERT_EQ(published.count(), 2);
        EXPECT_FALSE(published.at(1).at(0).toBool());
        EXPECT_FALSE((manager.*s.get)());
        EXPECT_EQ(defaults().boolValue(QString::fromLatin1(s.key)), false);
        EXPECT_FALSE((MenuVisibilityManager().*s.get)());
        defaults().flush();
        UserDefaults reread(defaults().filePath());
        EXPECT_EQ(reread.boolValue(QString::fromLatin1(s.key)), false);
    }
}

TEST_F(PanelServices, TheWidgetSwitchIsStoredAndTheServiceHeldWeakly)
{
    WidgetManager& widget = WidgetManager::shared();
    EXPECT_FALSE(widget.isEnabled());
    widget.setEnabled(true);
    EXPECT_EQ(defaults().boolValue(WidgetManager::kEnabledKey), true);

    auto service = std::make_unique<NowPlayingService>();
    widget.setService(service.get());
    EXPECT_EQ(widget.service(), service.get());
    service.reset();
    EXPECT_EQ(widget.service(), nullptr);
    widget.restoreIfNeeded(); // without a service: nothing, and no crash
}

template <typename Panel>
void expectOnCloseRunsOnce(Panel& panel)
{
    int closed = 0;
    panel.onClose = [&] { ++closed; };
    panel.present();
    panel.close();
    panel.close();
    AnimationDriver::shared().finishAll();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel.onClose);
}

TEST_F(PanelServices, ClosingAPanelCallsOnCloseOnceAndClearsIt)
{
    OrvellaMenuPanel menu([] { return std::vector<OrvellaMenuItem>{}; }, QRect(0, 0, 185, 28));
    expectOnCloseRunsOnce(menu);
    NowPlayingService service;
    OrvellaPreviewPanel preview(&service, QRect(0, 0, 185, 28));
    expectOnCloseRunsOnce(preview);
}

TEST_F(PanelServices, TheOwnerMayReleaseThePanelFromOnClose)
{
    auto panel = std::make_unique<OrvellaMenuPanel>([] { return std::vector<OrvellaMenuItem>{}; }, QRect());
    bool closed = false;
    panel->onClose = [&] {
        closed = true;
        panel.release()->deleteLater();
    };
    panel->close();
    AnimationDriver::shared().finishAll();
    EXPECT_TRUE(closed);
    TestContext::flushMainQueue();
}

} // namespace
