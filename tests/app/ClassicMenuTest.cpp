#include "MenuTestFixture.h"

#include "app/ClassicMenuBuilder.h"
#include "library/RecentlyPlayedManager.h"
#include "online/SpotifyAPI.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuVisibilityManager.h"
#include "panels/WidgetManager.h"
#include "pill/MarqueeText.h"
#include "pill/MenuBarPlayerView.h"
#include "support/FakeAudioOutputDevices.h"
#include "support/LocalHttpServer.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <limits>

namespace {

using ClassicMenu = MenuFixture;

const QString kEllipsis = QStringLiteral("\u2026");

TEST_F(ClassicMenu, IdleMenuStartsWithTheSleepTimerAndEndsWithQuit)
{
    launch();
    const MenuModel menu = delegate->buildMenu();
    EXPECT_EQ(
        titles(menu),
        (QStringList{"Sleep Timer >", "Audio Output >", "---", "Listening Stats >", "---", "Power Mode (Normal) >",
                     "Audio Sources >", "Show Widget", "Settings" + kEllipsis, "---", "Quit Orvella"}));
    // No devices listed: the submenu is still there, empty.
    EXPECT_TRUE(submenuOf(menu, "Audio Output").items.empty());
    EXPECT_EQ(menu.find("Settings" + kEllipsis)->keyEquivalent, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(menu.find("Quit Orvella")->keyEquivalent, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(menu.find("Quit Orvella")->action, "quitApp");
}

TEST_F(ClassicMenu, AMusicTrackShowsHeaderReactionsAndUpNext)
{
    host.music().loved = true;
    launch();
    host.music().playlist = {{"Intro", "Band", "Album", 100, {}},
                             {"Song", "Band", "Album", 200, {}},
                             {"Next One", "Other", "Album", 200, {}},
                             {"Untitled", "", "Album", 200, {}}};
    host.music().current = 1;
    host.music().running = true;
    host.music().state = QStringLiteral("playing");
    host.postState(App::music);
    TestContext::flushMainQueue();
    ASSERT_EQ(service().title(), "Song");

    const MenuModel menu = delegate->buildMenu();
    EXPECT_EQ(titles(menu).mid(0, 10),
              (QStringList{"Song \u2014 Band", "---", "Now Playing" + kEllipsis, "Open in Music App", "Copy Song Link",
                           "Loved", "Suggest Less Like This", "Up Next >", "---", "Sleep Timer >"}));

    const MenuModelItem& header = menu.items[0];
    EXPECT_FALSE(header.enabled);
    EXPECT_FALSE(header.handler);
    EXPECT_EQ(header.boldPointSize, 12);
    EXPECT_EQ(menu.find("Now Playing" + kEllipsis)->keyEquivalent, QKeySequence(Qt::Key_Space));

    const MenuModelItem* loved = menu.find("Loved");
    EXPECT_TRUE(loved->checked);
    EXPECT_EQ(loved->image, "heart.fill");
    EXPECT_EQ(loved->action, "toggleLoveTrack:");
    const MenuModelItem* dislike = menu.find("Suggest Less Like This");
    EXPECT_FALSE(dislike->checked);
    EXPECT_EQ(dislike->image, "hand.thumbsdown");

    const MenuModel& upNext = submenuOf(menu, "Up Next");
    EXPECT_EQ(menu.find("Up Next")->image, "list.bullet");
    ASSERT_EQ(titles(upNext), (QStringList{"Next One \u2014 Other", "Untitled"}));
    EXPECT_EQ(upNext.items[0].tag, 3);
    EXPECT_EQ(upNext.items[1].tag, 4);
    EXPECT_EQ(upNext.items[0].action, "playUpNextTrack:");
}

TEST_F(ClassicMenu, AnEmptyArtistKeepsTheDashInTheHeader)
{
    launch();
    play(App::music, "Solo", "");
    EXPECT_EQ(delegate->buildMenu().items[0].title, "Solo \u2014 ");
}

TEST_F(ClassicMenu, SpotifyOffersOneSaveRowAndNoUpNextWithoutAnAccount)
{
    launch();
    play(App::spotify, "Song", "Band");
    const QStringList top = titles(delegate->buildMenu());
    EXPECT_TRUE(top.contains("Save to Liked Songs"));
    EXPECT_FALSE(top.contains("Love Track"));
    EXPECT_FALSE(top.contains("Suggest Less Like This"));
    EXPECT_FALSE(top.contains("Up Next >"));
}

TEST_F(ClassicMenu, HiddenSectionsLeaveTheirSeparatorsSideBySide)
{
    host.music().loved = false;
    launch();
    play(App::music, "Song", "Band");
    RecentlyPlayedManager::shared().record("Old", "Band", "Album", "spotify");
    MenuVisibilityManager& visibility = MenuVisibilityManager::shared();
    visibility.setShowReactions(false);
    visibility.setShowUpNext(false);
    visibility.setShowListeningStats(false);
    visibility.setShowRecentlyPlayed(false);
    visibility.setShowPowerMode(false);
    visibility.setShowAudioSources(false);
    host.scripts.clear();

    EXPECT_EQ(titles(delegate->buildMenu()),
              (QStringList{"Song \u2014 Band", "---", "Now Playing" + kEllipsis, "Open in Music App", "Copy Song Link",
                           "---", "Sleep Timer >", "Audio Output >", "---", "---", "Show Widget",
                           "Settings" + kEllipsis, "---", "Quit Orvella"}));
    // The reaction is not asked for when its rows are hidden.
    EXPECT_FALSE(host.commands.contains("Music: reaction"));
}

TEST_F(ClassicMenu, SleepTimerRowsCarryTheirMinutesAndTheCancelRowShowsTheTimeLeft)
{
    launch();
    const MenuModel idle = submenuOf(delegate->buildMenu(), "Sleep Timer");
    EXPECT_EQ(
        titles(idle),
        (QStringList{"15 minutes", "30 minutes", "45 minutes", "60 minutes", "90 minutes", "---", "No Timer Active"}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(idle.items[size_t(i)].tag, ClassicMenuBuilder::kSleepTimerMinutes[size_t(i)]);
        EXPECT_FALSE(idle.items[size_t(i)].checked);
    }
    EXPECT_FALSE(idle.items.back().enabled);

    service().setSleepTimer(15);
    test.advance(1);
    const MenuModel running = submenuOf(delegate->buildMenu(), "Sleep Timer");
    EXPECT_EQ(running.items.back().title, "Cancel Timer (14:59 left)");
    EXPECT_EQ(running.items.back().action, "cancelSleepTimer");

    const std::pair<double, const char*> cases[] = {{905, "15:05"},
                                                    {59.9, "0:59"},
                                                    {0.4, "0:00"},
                                                    {5400, "90:00"},
                                                    {3601, "60:01"},
                                                    {-5, "0:00"},
                                                    {std::numeric_limits<double>::quiet_NaN(), "0:00"},
                                                    {std::numeric_limits<double>::infinity(), "0:00"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(ClassicMenuBuilder::cancelTimerTitle(seconds), QStringLiteral("Cancel Timer (%1 left)").arg(shown))
            << seconds;
}

TEST_F(ClassicMenu, ListeningStatsListTheTopArtistsIndented)
{
    storeListening({{"Band", 3900}, {"Other", 120}});
    launch();
    const MenuModel stats = submenuOf(delegate->buildMenu(), "Listening Stats");
    ASSERT_EQ(stats.items.size(), 7u);
    EXPECT_TRUE(stats.items[0].title.startsWith("Today: "));
    EXPECT_TRUE(stats.items[1].title.startsWith("This Week: "));
    EXPECT_EQ(stats.items[2].title, "Streak: 1 day");
    EXPECT_TRUE(stats.items[3].isSeparator);
    EXPECT_EQ(stats.items[4].title, "Top Artists");
    EXPECT_EQ(stats.items[4].boldPointSize, 11);
    EXPECT_EQ(stats.items[5].title, "  1. Band (" + ListeningStats::formatTime(3900) + ")");
    EXPECT_EQ(stats.items[6].title, "  2. Other (" + ListeningStats::formatTime(120) + ")");
    for (const MenuModelItem& row : stats.items)
        EXPECT_FALSE(row.enabled && !row.isSeparator) << row.title.toStdString();

    for (const auto& [days, text] : {std::pair{0, "Streak: 0 days"}, {1, "Streak: 1 day"}, {5, "Streak: 5 days"}})
        EXPECT_EQ(ClassicMenuBuilder::streakText(days), text);
}

TEST_F(ClassicMenu, WithoutTopArtistsTheStatsHaveThreeRows)
{
    launch();
    EXPECT_EQ(submenuOf(delegate->buildMenu(), "Listening Stats").items.size(), 3u);
}

TEST_F(ClassicMenu, RecentlyPlayedRowsAreTaggedByPosition)
{
    launch();
    RecentlyPlayedManager::shared().record("First", "Band", "Album", "spotify");
    RecentlyPlayedManager::shared().record("Second", "", "Album", "appleMusic");
    const MenuModel recent = submenuOf(delegate->buildMenu(), "Recently Played");
    EXPECT_EQ(titles(recent), (QStringList{"Second", "First \u2014 Band", "---", "Clear History"}));
    EXPECT_EQ(recent.items[0].tag, 0);
    EXPECT_EQ(recent.items[1].tag, 1);
    EXPECT_EQ(recent.items[3].action, "clearRecentlyPlayed");
}

TEST_F(ClassicMenu, LowPowerModeShowsInTheTitleAndTheCheckMark)
{
    launch();
    test.powerSource().setLowPower(true);
    TestContext::flushMainQueue();
    const MenuModel menu = delegate->buildMenu();
    const MenuModel& modes = submenuOf(menu, "Power Mode (Low Power)");
    EXPECT_EQ(titles(modes),
              (QStringList{"Low Power", "Normal", "Power User", "---", "macOS Low Power Mode is on", "---",
                           "Power Mode Settings" + kEllipsis}));
    EXPECT_TRUE(modes.items[0].checked);
    EXPECT_FALSE(modes.items[1].checked);
    EXPECT_EQ(modes.items[2].representedObject.toString(), "powerUser");
    EXPECT_FALSE(modes.items[4].enabled);
}

TEST_F(ClassicMenu, AudioSourcesAndTheWidgetRowShowTheirState)
{
    launch();
    WidgetManager::shared().setEnabled(true);
    const MenuModel menu = delegate->buildMenu();
    const MenuModel& sources = submenuOf(menu, "Audio Sources");
    ASSERT_EQ(titles(sources), (QStringList{"Apple Music", "Spotify", "System Audio"}));
    const bool on[] = {true, true, false};
    const char* raw[] = {"appleMusic", "spotify", "systemAudio"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sources.items[i].checked, on[i]);
        EXPECT_EQ(sources.items[i].representedObject.toString(), raw[i]);
    }
    EXPECT_TRUE(menu.find("Hide Widget")->checked);
}

TEST_F(ClassicMenu, OutputDevicesAreListedWithTheCurrentOneCheckedAndSwitchByTag)
{
    test.audioOutputs().sinkList = {{0, "speakers", "Speakers"}, {7, "usb", "USB & Headset"}};
    test.audioOutputs().defaultSink = QStringLiteral("speakers");
    launch();
    const MenuModel menu = delegate->buildMenu();
    const MenuModel& output = submenuOf(menu, "Audio Output");
    ASSERT_EQ(titles(output), (QStringList{"Speakers", "USB & Headset"}));
    EXPECT_TRUE(output.items[0].checked);
    EXPECT_FALSE(output.items[1].checked);
    EXPECT_EQ(output.items[1].action, "switchAudioDevice:");

    output.items[1].trigger();
    EXPECT_EQ(test.audioOutputs().setRequests, QStringList{"usb"});

    // A tag that is no device id changes nothing.
    MenuModelItem wrong = output.items[1];
    for (qint64 tag : {qint64(-1), qint64(1) << 33}) {
        wrong.tag = tag;
        wrong.trigger();
    }
    EXPECT_EQ(test.audioOutputs().setRequests, QStringList{"usb"});
}

// Shown through QMenu

TEST_F(ClassicMenu, TheQMenuShowsTrackTextPlainAndSendsTheItemsActions)
{
    launch();
    play(App::music, "Rock & Roll", "A\tB");
    const MenuModel model = delegate->buildMenu();
    std::unique_ptr<QMenu> menu = model.toQMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(model.items.size()));

    QAction* header = actions[0];
    EXPECT_EQ(header->text(), "Rock && Roll \u2014 A B");
    EXPECT_FALSE(header->isEnabled());
    EXPECT_TRUE(header->font().bold());
    EXPECT_TRUE(actions[1]->isSeparator());

    QMenu* sleep = nullptr;
    for (QAction* action : actions)
        if (action->menu() && action->text() == "Sleep Timer")
            sleep = action->menu();
    ASSERT_NE(sleep, nullptr);
    sleep->actions()[1]->trigger();
    ASSERT_TRUE(service().sleepTimerRemaining().has_value());
    EXPECT_DOUBLE_EQ(*service().sleepTimerRemaining(), 30 * 60);

    QAction* quit = actions.back();
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(ClassicMenu, ItemsOutlivingTheDelegateDoNothing)
{
    launch();
    const MenuModel menu = delegate->buildMenu();
    delegate.reset();
    menu.find("30 minutes")->trigger();
    menu.find("Show Widget")->trigger();
    EXPECT_FALSE(WidgetManager::shared().isEnabled());
}

TEST_F(ClassicMenu, HugeTextsFromAPlayerAreCutWhereTheyEnterAndDrawnCut)
{
    const QString title(1 << 20, QLatin1Char('T'));
    const QString artist(1 << 20, QLatin1Char('A'));
    const QString album(1 << 20, QLatin1Char('L'));
    launch();
    // Once by notification, then by poll: both ways in are cut.
    play(App::music, title, artist, album);
    const QString shortTitle(1000, QLatin1Char('T'));
    const QString shortArtist(1000, QLatin1Char('A'));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(service().title(), shortTitle);
        EXPECT_EQ(service().artist(), shortArtist);
        EXPECT_EQ(service().album(), QString(1000, QLatin1Char('L')));
        EXPECT_EQ(delegate->buildMenu().items[0].title, shortTitle + " \u2014 " + shortArtist);
        const auto* pill = delegate->hosting()->findChild<MenuBarPlayerView*>();
        ASSERT_NE(pill, nullptr);
        EXPECT_TRUE(pill->marquee()->text().startsWith(shortTitle));
        EXPECT_LE(pill->marquee()->text().size(), 2100);
        service().refresh();
    }
    for (const PlayedTrack& track : RecentlyPlayedManager::shared().tracks())
        EXPECT_LE(track.title.size(), 1000);
}

} // namespace

namespace {

// A connected account whose queue comes from a local Web API.
struct ConnectedAccount {
    LocalHttpServer webAPI;
    LocalHttpServer accounts;

    explicit ConnectedAccount(TestContext& test)
    {
        const QString service = QStringLiteral("com.quillfen.orvella.spotify");
        const double referenceNow = test.clock().wallNow().toMSecsSinceEpoch() / 1000.0 - 978307200.0;
        test.secretStore().items.insert({service, QStringLiteral("access_token")}, QStringLiteral("token"));
        test.secretStore().items.insert({service, QStringLiteral("refresh_token")}, QStringLiteral("refresh"));
        test.secretStore().items.insert({service, QStringLiteral("expires_at")},
                                        QString::number(referenceNow + 3600, 'g', 17));
        test.context().install(std::make_unique<SpotifyAuthManager>(
            SpotifyAuthManager::Settings{QStringLiteral("0123456789abcdef0123456789abcdef"), accounts.url(), 0}));
        test.context().install(std::make_unique<SpotifyAPI>(SpotifyAPI::Settings{webAPI.url()}));
        webAPI.setResponse(QStringLiteral("/v1/me/player/queue"), "application/json",
                           R"({"queue":[{"name":"Coming","artists":[{"name":"Up"}]}]})");
        TestContext::flushMainQueue();
    }
};

// The Up Next rows of one menu: the classic titles, or the glass rows
// described by kind.
struct UpNextOfAMenu {
    const char* name;
    std::function<QStringList(AppDelegate&)> rows;
    QStringList loading;
    QStringList loaded;
};

struct UpNextWhileLoading : MenuFixture, ::testing::WithParamInterface<UpNextOfAMenu> {};

TEST_P(UpNextWhileLoading, AConnectedAccountShowsLoadingUntilTheQueueArrives)
{
    ConnectedAccount account(test);
    account.webAPI.hold();
    launch();
    play(App::spotify, "Song", "Band");
    EXPECT_EQ(GetParam().rows(*delegate), GetParam().loading);
    ASSERT_TRUE(waitFor([&] { return !account.webAPI.requests().isEmpty(); }));
    account.webAPI.release();
    ASSERT_TRUE(waitFor([&] { return !SpotifyAPI::shared().cachedQueue().isEmpty(); }));
    EXPECT_EQ(GetParam().rows(*delegate), GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(
    BothMenus, UpNextWhileLoading,
    ::testing::Values(UpNextOfAMenu{"classic",
                                    [](AppDelegate& d) { return titles(submenuOf(d.buildMenu(), "Up Next")); },
                                    {"Loading\u2026"},
                                    {"Coming \u2014 Up"}},
                      UpNextOfAMenu{"glass",
                                    [](AppDelegate& d) {
                                        for (const OrvellaMenuItem& item : d.buildLiquidGlassItems())
                                            if (const auto* sub = std::get_if<OrvellaMenuItem::Submenu>(&item.kind);
                                                sub && sub->title == "Up Next")
                                                return describe(sub->children);
                                        return QStringList{"no Up Next"};
                                    },
                                    {"[info] Loading\u2026"},
                                    {"[action] Coming \u2014 Up"}}),
    [](const ::testing::TestParamInfo<UpNextOfAMenu>& param) { return std::string(param.param.name); });

} // namespace
