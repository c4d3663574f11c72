#include "MenuTestFixture.h"

#include "audio/PowerModeManager.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/OrvellaMenuPanel.h"
#include "panels/OrvellaMenuView.h"
#include "panels/WidgetManager.h"
#include "support/FakeAudioOutputDevices.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

using GlassMenu = MenuFixture;
using Item = OrvellaMenuItem;

const QString kEllipsis = QStringLiteral("\u2026");

const Item& row(const std::vector<Item>& items, const QString& described)
{
    for (const Item& item : items)
        if (describe(item) == described)
            return item;
    ADD_FAILURE() << "no row " << described.toStdString();
    static const Item missing(Item::Separator{});
    return missing;
}

const std::vector<Item>& children(const std::vector<Item>& items, const QString& title)
{
    static const std::vector<Item> none;
    for (const Item& item : items)
        if (const auto* sub = std::get_if<Item::Submenu>(&item.kind); sub && sub->title == title)
            return sub->children;
    ADD_FAILURE() << "no submenu " << title.toStdString();
    return none;
}

void click(const Item& item)
{
    if (const auto* a = std::get_if<Item::Action>(&item.kind))
        a->handler();
    else if (const auto* t = std::get_if<Item::Toggle>(&item.kind))
        t->handler();
    else
        ADD_FAILURE() << "not clickable: " << describe(item).toStdString();
}

TEST_F(GlassMenu, AMusicTrackGivesTheFullListInItsOwnOrder)
{
    launch();
    play(App::music, "Song", "Band");
    RecentlyPlayedManager::shared().record("Old", "Band", "Album", "spotify");
    host.music().playlist.append({"Next", "Other", "Album", 100, {}});
    const std::vector<Item> items = delegate->buildLiquidGlassItems();
    EXPECT_EQ(describe(items),
              (QStringList{"[header] Song",
                           "---",
                           "[action] Now Playing" + kEllipsis,
                           "[action] Open in Music App",
                           "[action] Copy Song Link",
                           "[toggle] Love Track",
                           "[toggle] Suggest Less Like This",
                           "[submenu] Up Next",
                           "---",
                           "[submenu] Sleep Timer",
                           "[submenu] Audio Output",
                           "---",
                           "[submenu] Audio Sources",
                           "---",
                           "[submenu] Listening Stats",
                           "[submenu] Recently Played",
                           "---",
                           "[toggle] Launch at Login",
                           "[toggle on] Send Anonymous Usage Data",
                           "[toggle] Live Visualizer",
                           "[submenu] Power Mode (Normal)",
                           "[toggle] Show Widget",
                           "[action] Settings" + kEllipsis,
                           "---",
                           "[action] Quit Orvella"}));
    const auto& header = std::get<Item::Header>(items[0].kind);
    EXPECT_EQ(header.subtitle, "Band");
    EXPECT_EQ(std::get<Item::Action>(items[2].kind).icon, "rectangle.expand.vertical");
    EXPECT_EQ(describe(children(items, "Sleep Timer")).last(), "[info] No timer active");

    // The Up Next row passes its queue position on.
    click(children(items, "Up Next").at(0));
    EXPECT_TRUE(host.commands.contains("Music: play track 2"));
}

TEST_F(GlassMenu, IdleListStartsWithTheSleepTimer)
{
    launch();
    EXPECT_EQ(describe(delegate->buildLiquidGlassItems()).first(), "[submenu] Sleep Timer");
}

TEST_F(GlassMenu, TheHeaderFallsBackToTheAlbumAndThenToAnEmptySubtitle)
{
    launch();
    const std::pair<const char*, const char*> cases[] = {{"", "Album"}, {"", ""}};
    for (const auto& [artist, album] : cases) {
        play(App::spotify, "Song", artist, album);
        const std::vector<Item> items = delegate->buildLiquidGlassItems();
        const auto& header = std::get<Item::Header>(items[0].kind);
        ASSERT_TRUE(header.subtitle.has_value());
        EXPECT_EQ(*header.subtitle, album);
    }
    EXPECT_EQ(describe(delegate->buildLiquidGlassItems()[3]), "[action] Open in Spotify");
}

TEST_F(GlassMenu, TogglesTakeEffectAndTheNextBuildShowsTheNewState)
{
    launch();
    click(row(delegate->buildLiquidGlassItems(), "[toggle] Show Widget"));
    EXPECT_TRUE(WidgetManager::shared().isEnabled());
    EXPECT_EQ(describe(row(delegate->buildLiquidGlassItems(), "[toggle on] Hide Widget")), "[toggle on] Hide Widget");

    const std::vector<Item> items = delegate->buildLiquidGlassItems();
    click(children(items, "Audio Sources").at(0));
    EXPECT_FALSE(AudioSourceManager::shared().includesAppleMusic());
    EXPECT_EQ(describe(children(delegate->buildLiquidGlassItems(), "Audio Sources")),
              (QStringList{"[toggle] Apple Music", "[toggle on] Spotify", "[toggle] System Audio"}));

    click(row(delegate->buildLiquidGlassItems(), "[toggle on] Send Anonymous Usage Data"));
    EXPECT_EQ(describe(row(delegate->buildLiquidGlassItems(), "[toggle] Send Anonymous Usage Data")),
              "[toggle] Send Anonymous Usage Data");
}

TEST_F(GlassMenu, TheCurrentOutputDeviceIsSetAgainWhenChosen)
{
    test.audioOutputs().sinkList = {{0, "speakers", "Speakers"}, {7, "usb", "USB"}};
    test.audioOutputs().defaultSink = QStringLiteral("speakers");
    launch();
    const std::vector<Item> items = delegate->buildLiquidGlassItems();
    const std::vector<Item>& output = children(items, "Audio Output");
    EXPECT_EQ(describe(output), (QStringList{"[toggle on] Speakers", "[toggle] USB"}));
    click(output.at(0));
    EXPECT_EQ(test.audioOutputs().setRequests, QStringList{"speakers"});
}

TEST_F(GlassMenu, APowerModeRowOnlySetsTheManualMode)
{
    launch();
    const std::vector<Item> items = delegate->buildLiquidGlassItems();
    const std::vector<Item>& modes = children(items, "Power Mode (Normal)");
    EXPECT_EQ(describe(modes),
              (QStringList{"[toggle] Low Power", "[toggle on] Normal", "[toggle] Power User", "---",
                           "[action] Power Mode Settings" + kEllipsis}));
    click(modes.at(2));
    EXPECT_EQ(PowerModeManager::shared().manualMode(), PowerMode::powerUser);
}

TEST_F(GlassMenu, StatisticsHaveNoLabelAndNoIndent)
{
    storeListening({{"Band", 3900}});
    launch();
    const QStringList rows = describe(children(delegate->buildLiquidGlassItems(), "Listening Stats"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[3], "---");
    EXPECT_EQ(rows[4], "[info] 1. Band (" + ListeningStats::formatTime(3900) + ")");
}

TEST_F(GlassMenu, HiddenSectionsLeaveTheirSeparatorsSideBySide)
{
    launch();
    MenuVisibilityManager::shared().setShowAudioSources(false);
    MenuVisibilityManager::shared().setShowListeningStats(false);
    MenuVisibilityManager::shared().setShowPowerMode(false);
    EXPECT_EQ(describe(delegate->buildLiquidGlassItems()).mid(0, 6),
              (QStringList{"[submenu] Sleep Timer", "[submenu] Audio Output", "---", "---", "---",
                           "[toggle] Launch at Login"}));
}

TEST_F(GlassMenu, ARecentRowCopiesItsOwnTrackAfterTheListMovedOnOrWasCleared)
{
    launch();
    RecentlyPlayedManager::shared().record("Old", "Band", "Album", "other");
    const std::vector<Item> items = delegate->buildLiquidGlassItems();
    const std::vector<Item>& recent = children(items, "Recently Played");
    // A track starting while the panel shows the list puts "New" where "Old" was.
    RecentlyPlayedManager::shared().record("New", "Group", "Album", "other");
    QGuiApplication::clipboard()->setText("before");
    click(recent.at(0));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Old \u2014 Band");

    QGuiApplication::clipboard()->setText("before");
    click(recent.at(2)); // Clear History
    EXPECT_TRUE(RecentlyPlayedManager::shared().tracks().isEmpty());
    click(recent.at(0));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Old \u2014 Band");
}

TEST_F(GlassMenu, HandlersOutlivingTheDelegateDoNothing)
{
    launch();
    const std::vector<Item> items = delegate->buildLiquidGlassItems();
    delegate.reset();
    click(children(items, "Sleep Timer").at(0));
    click(row(items, "[action] Settings" + kEllipsis)); // holds no delegate
}

// Each build of the glass rows asks the player for the reactions once.
TEST_F(GlassMenu, ThePanelBuildsItsRowsOncePerStateChangeNotPerFrameNorPerSecondOfPlay)
{
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass);
    launch();
    play(App::music, "Song", "Band");
    // The account's first keyring read answers later and rebuilds the rows once.
    SpotifyAuthManager::shared();
    TestContext::flushMainQueue();
    const auto builds = [&] { return int(host.scripts.count(FakePlayerHost::musicReactionScript())); };
    const int idle = builds();
    delegate->presentRightClickMenu(nullptr);
    OrvellaMenuPanel* panel = delegate->liveMenuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(builds() - idle, 1); // the opening
    for (int frame = 0; frame < 24; ++frame)
        test.advance(1.0 / 60);
    ASSERT_FALSE(panel->isEntering());
    EXPECT_EQ(builds() - idle, 1);

    // Ten seconds of a playing track: elapsed moves every second, the rows stay.
    QSignalSpy ticks(&service(), &NowPlayingService::elapsedChanged);
    for (int second = 0; second < 10; ++second)
        test.advance(1.0);
    EXPECT_GE(ticks.count(), 9);
    EXPECT_EQ(builds() - idle, 1);

    // A hover is one more build; the closing none.
    const QPointF at = panel->view()->rowRect("2")->center();
    QMouseEvent move(QEvent::MouseMove, at, panel->view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel->view(), &move);
    EXPECT_EQ(builds() - idle, 2);
    panel->close();
    for (int frame = 0; frame < 20; ++frame)
        test.advance(1.0 / 60);
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    EXPECT_EQ(builds() - idle, 2);
}

} // namespace
