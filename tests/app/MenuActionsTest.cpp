#include "MenuTestFixture.h"

#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "design/AnimationDriver.h"
#include "library/RecentlyPlayedManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/OrvellaMenuPanel.h"
#include "panels/OrvellaPreviewPanel.h"
#include "pill/PillNotifications.h"
#include "platform/NotificationCenter.h"
#include "windows/SettingsWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {

using MenuActions = MenuFixture;

MenuModelItem sender(qint64 tag, QVariant represented = {}, bool checked = false)
{
    MenuModelItem item;
    item.tag = tag;
    item.representedObject = std::move(represented);
    item.checked = checked;
    return item;
}

TEST_F(MenuActions, UpNextPlaysOnlyForAPositiveIndex)
{
    launch();
    host.music().playlist = {{"A", "Band", "Album", 100, {}}, {"B", "Band", "Album", 100, {}}};
    host.music().running = true;
    host.music().state = QStringLiteral("playing");
    host.postState(App::music);
    TestContext::flushMainQueue();
    for (qint64 tag : {qint64(0), qint64(-1)})
        delegate->playUpNextTrack(sender(tag));
    EXPECT_FALSE(host.commands.join(',').contains("play track"));
    delegate->playUpNextTrack(sender(2));
    EXPECT_TRUE(host.commands.contains("Music: play track 2"));
}

TEST_F(MenuActions, ReactionRowsClearWhatIsSetAndSetWhatIsClear)
{
    host.music().loved = true;
    launch();
    play(App::music, "Song", "Band");
    delegate->toggleLoveTrack(sender(0, {}, true));
    EXPECT_FALSE(host.music().loved);
    delegate->toggleDislikeTrack(sender(0, {}, false));
    EXPECT_TRUE(host.music().disliked);
    delegate->toggleDislikeTrack(sender(0, {}, true));
    EXPECT_FALSE(host.music().disliked);
    delegate->toggleLoveTrack(sender(0, {}, false));
    EXPECT_TRUE(host.music().loved);
}

TEST_F(MenuActions, RecentTracksCopyALinkForTheirSource)
{
    launch();
    struct Case {
        const char* source;
        const char* copied;
    };
    const Case cases[] = {
        {"spotify", "https://open.spotify.com/search/Rock%20%26%20Roll%20A%2FB"},
        {"appleMusic", "https://music.apple.com/search?term=Rock%20%26%20Roll%20A%2FB"},
        {"radio", "Rock & Roll \u2014 A/B"},
    };
    for (const Case& c : cases) {
        const PlayedTrack track{"Rock & Roll", "A/B", "Album", QDateTime::currentDateTimeUtc(), c.source};
        delegate->copyRecentTrack(sender(0, QVariant::fromValue(track)));
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied) << c.source;
    }
}

TEST_F(MenuActions, ARecentRowCopiesTheTrackItCarriesNotTheOneAtItsIndex)
{
    launch();
    RecentlyPlayedManager::shared().record("Old", "Band", "Album", "spotify");
    const MenuModel menu = delegate->buildMenu();
    const MenuModelItem* row = menu.find("Old \u2014 Band");
    ASSERT_NE(row, nullptr);
    // A track starting while the menu is open shifts the list under the row.
    RecentlyPlayedManager::shared().record("New", "Group", "Album", "spotify");
    row->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://open.spotify.com/search/Old%20Band");

    // Gone from the list, it is still the row's track.
    RecentlyPlayedManager::shared().clear();
    QApplication::clipboard()->setText("kept");
    row->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://open.spotify.com/search/Old%20Band");
}

TEST_F(MenuActions, ASenderWithoutATrackLeavesTheClipboardAlone)
{
    launch();
    RecentlyPlayedManager::shared().record("Song", "Band", "Album", "spotify");
    QApplication::clipboard()->setText("kept");
    for (const QVariant& other : {QVariant(), QVariant(0), QVariant(QStringLiteral("Song"))})
        delegate->copyRecentTrack(sender(0, other));
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(MenuActions, PowerModeNeedsAKnownRawValueAndThenReappliesTheCaptureRule)
{
    defaults().setBool(AudioBridge::kEnabledKey, true);
    launch();
    play(App::spotify, "Song", "Band");
    ASSERT_TRUE(test.systemMix().isRunning());
    PowerModeManager::shared().updateSettings(PowerMode::lowPower,
                                              [](PowerModeSettings& s) { s.visualizerEnabled = false; });

    for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("turbo")), QVariant(0)})
        delegate->setPowerMode(sender(0, bad));
    EXPECT_EQ(PowerModeManager::shared().manualMode(), PowerMode::normal);
    EXPECT_TRUE(test.systemMix().isRunning());

    delegate->setPowerMode(sender(0, QStringLiteral("lowPower")));
    EXPECT_EQ(PowerModeManager::shared().manualMode(), PowerMode::lowPower);
    EXPECT_FALSE(test.systemMix().isRunning());
}

TEST_F(MenuActions, AudioSourcesToggleOnlyForTheirExactNames)
{
    launch();
    const AudioSources before = AudioSourceManager::shared().enabledSources();
    for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("Spotify")), QVariant(2)})
        delegate->toggleAudioSource(sender(0, bad));
    EXPECT_EQ(AudioSourceManager::shared().enabledSources(), before);
    delegate->toggleAudioSource(sender(0, QStringLiteral("spotify")));
    EXPECT_FALSE(AudioSourceManager::shared().includesSpotify());
    delegate->toggleAudioSource(sender(0, QStringLiteral("systemAudio")));
    EXPECT_TRUE(AudioSourceManager::shared().includesSystemAudio());
}

TEST_F(MenuActions, SleepTimerRowsStartTheTimer)
{
    launch();
    delegate->setSleepTimer(sender(45));
    ASSERT_TRUE(service().sleepTimerRemaining());
    EXPECT_DOUBLE_EQ(*service().sleepTimerRemaining(), 45 * 60);
    delegate->setSleepTimer(sender(qint64(1) << 40)); // not a minute count
    EXPECT_DOUBLE_EQ(*service().sleepTimerRemaining(), 45 * 60);
    delegate->cancelSleepTimer();
    EXPECT_FALSE(service().sleepTimerRemaining());
}

// Right click and preview

struct RightClickPanels : MenuFixture {
    void rightClick()
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        delegate->presentRightClickMenu(&event);
        // The glass panel rolls open and shut; take it to the end.
        AnimationDriver::shared().finishAll();
    }
    void longPress()
    {
        test.context().notifications().post(NotificationName::orvellaTogglePreview, {});
        TestContext::flushMainQueue();
        AnimationDriver::shared().finishAll();
    }
};

TEST_F(RightClickPanels, InTheGlassStyleASecondRightClickClosesTheMenu)
{
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass);
    launch();
    rightClick();
    ASSERT_NE(delegate->liveMenuPanel(), nullptr);
    rightClick();
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    rightClick();
    EXPECT_NE(delegate->liveMenuPanel(), nullptr);
}

TEST_F(RightClickPanels, TheMenuAndThePreviewAreNeverOpenTogether)
{
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass);
    launch();
    play(App::spotify, "Song", "Band");
    rightClick();
    longPress();
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    EXPECT_NE(delegate->livePreviewPanel(), nullptr);

    rightClick();
    EXPECT_EQ(delegate->livePreviewPanel(), nullptr);
    EXPECT_NE(delegate->liveMenuPanel(), nullptr);

    // The glass "Now Playing…" row.
    bool found = false;
    for (const OrvellaMenuItem& item : delegate->buildLiquidGlassItems())
        if (const auto* a = std::get_if<OrvellaMenuItem::Action>(&item.kind); a && a->title.startsWith("Now Playing"))
            found = (a->handler(), true);
    ASSERT_TRUE(found);
    AnimationDriver::shared().finishAll();
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    EXPECT_NE(delegate->livePreviewPanel(), nullptr);
    longPress();
    EXPECT_EQ(delegate->livePreviewPanel(), nullptr);
}

TEST_F(RightClickPanels, TheClassicStylePopsUpTheMenuAndClosesThePreview)
{
    launch();
    delegate->togglePreview();
    ASSERT_NE(delegate->livePreviewPanel(), nullptr);
    rightClick();
    EXPECT_EQ(delegate->livePreviewPanel(), nullptr);
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().last()->text(), "Quit Orvella");
    popup->close();
}

// Runs the event loop around the step; true when the step quit the program.
bool quits(const std::function<void()>& step)
{
    QTimer::singleShot(0, step);
    // Only a guard against a step that does nothing; a quit ends the loop at once.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    return QCoreApplication::exec() == 0;
}

bool settingsShown()
{
    const QWidget* window = SettingsWindowController::shared().window();
    return window && window->isVisible();
}

TEST_F(RightClickPanels, TheClassicMenuKeysWorkWhileTheMenuIsOpen)
{
    launch();
    rightClick();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(settingsShown());

    // Also from an open submenu; a bare key stays the menu's own.
    rightClick();
    popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QMenu* sleepTimer = nullptr;
    for (QAction* action : popup->actions())
        if (action->text() == "Sleep Timer")
            sleepTimer = action->menu();
    ASSERT_NE(sleepTimer, nullptr);
    sleepTimer->popup(QPoint(200, 40));
    QTest::keyClick(sleepTimer, Qt::Key_Q);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(quits([&] { QTest::keyClick(sleepTimer, Qt::Key_Q, Qt::ControlModifier); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(RightClickPanels, TheMenuKeysWorkWhileTheGlassPanelIsOpen)
{
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass);
    launch();
    rightClick();
    ASSERT_NE(delegate->liveMenuPanel(), nullptr);
    QTest::keyClick(delegate->liveMenuPanel()->window()->windowHandle(), Qt::Key_Comma, Qt::ControlModifier);
    AnimationDriver::shared().finishAll();
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    EXPECT_TRUE(settingsShown());

    rightClick();
    ASSERT_NE(delegate->liveMenuPanel(), nullptr);
    QWindow* panel = delegate->liveMenuPanel()->window()->windowHandle();
    EXPECT_TRUE(quits([&] { QTest::keyClick(panel, Qt::Key_Q, Qt::ControlModifier); }));
}

TEST_F(RightClickPanels, QuittingSavesTheListeningCountedSinceTheLastSave)
{
    launch();
    play(App::spotify, "Song", "Band");
    test.advance(3);
    ASSERT_DOUBLE_EQ(service().stats().todayListeningTime(), 3);
    EXPECT_FALSE(defaults().contains(ListeningStats::kStorageKey));
    delegate->quitApp();
    const auto stored = defaults().data(ListeningStats::kStorageKey);
    ASSERT_TRUE(stored);
    const auto records = ListeningStats::decode(*stored);
    ASSERT_TRUE(records && records->size() == 1);
    EXPECT_DOUBLE_EQ(records->first().totalSeconds, 3);
}

TEST_F(RightClickPanels, WithoutAStatusItemNoPanelOpens)
{
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass);
    delegate = std::make_unique<AppDelegate>(); // not launched: no status item
    rightClick();
    delegate->togglePreview();
    EXPECT_EQ(delegate->liveMenuPanel(), nullptr);
    EXPECT_EQ(delegate->livePreviewPanel(), nullptr);
}

} // namespace
