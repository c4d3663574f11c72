#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/StatusHostingView.h"
#include "audio/AudioBridge.h"
#include "audio/AudioCaptureService.h"
#include "audio/PowerModeManager.h"
#include "library/UpdaterManager.h"
#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/NowPlayingService.h"
#include "panels/WidgetManager.h"
#include "pill/MenuBarPlayerView.h"
#include "pill/PillVisibilityManager.h"
#include "platform/StatusBar.h"
#include "platform/UserDefaults.h"
#include "support/FakePlayerHost.h"
#include "support/FakeWidgetWindow.h"
#include "support/TestContext.h"
#include "windows/OnboardingWindowController.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using App = FakePlayerHost::App;

// Runs a check the moment a window with the given name is shown.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QString name, std::function<void()> onShow)
        : name_(std::move(name))
        , onShow_(std::move(onShow))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == name_)
            onShow_();
        return false;
    }

private:
    QString name_;
    std::function<void()> onShow_;
};

struct Launched : ::testing::Test {
    TestContext test;
    FakePlayerHost host{test};
    std::unique_ptr<AppDelegate> delegate;

    UserDefaults& defaults() { return test.context().defaults(); }
    FakeStatusItem* item() { return test.statusBar().item(); }
    NowPlayingService& service() { return delegate->service(); }

    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        TestContext::flushMainQueue();
    }

    void TearDown() override { delegate.reset(); }
};

// Launch

TEST_F(Launched, OnAFirstRunTheWalkthroughOpensOnceEverythingElseIsInPlace)
{
    bool shown = false;
    ShowWatcher watcher(QStringLiteral("onboarding"), [&] {
        shown = true;
        ASSERT_NE(item(), nullptr);
        EXPECT_EQ(item()->view(), delegate->hosting());
        EXPECT_DOUBLE_EQ(item()->length(), 185);
        EXPECT_EQ(WidgetManager::shared().service(), &service());
        EXPECT_NE(test.context().find<UpdaterManager>(), nullptr);
        // The main menu came first: the new window already has its keys.
        QAction* quit = delegate->mainMenu()->action(QStringLiteral("Quit Orvella"));
        ASSERT_NE(quit, nullptr);
        EXPECT_TRUE(OnboardingWindowController::current()->window()->actions().contains(quit));
    });
    launch();
    EXPECT_TRUE(shown);
    ASSERT_NE(OnboardingWindowController::current(), nullptr);
    EXPECT_TRUE(OnboardingWindowController::current()->window()->isVisible());
}

TEST_F(Launched, OnceCompletedTheWalkthroughStaysClosed)
{
    defaults().setBool(OnboardingWindowController::kCompleteKey, true);
    launch();
    EXPECT_EQ(OnboardingWindowController::current(), nullptr);
    EXPECT_NE(item(), nullptr);
}

struct StoredWidget {
    const char* name;
    std::optional<bool> storedOn;
    int windows;
};

struct WidgetAtLaunch : Launched, ::testing::WithParamInterface<StoredWidget> {};

TEST_P(WidgetAtLaunch, TheWidgetComesBackOnlyWhenItWasOnAtQuit)
{
    defaults().setBool(OnboardingWindowController::kCompleteKey, true);
    if (GetParam().storedOn)
        defaults().setBool(WidgetManager::kEnabledKey, *GetParam().storedOn);
    auto windows = std::make_shared<FakeWidgetWindowJournal>();
    WidgetManager::shared().setWindowFactory(FakeWidgetWindow::factory(windows));
    launch();
    ASSERT_EQ(windows->alive(), GetParam().windows);
    if (GetParam().windows) {
        EXPECT_EQ(windows->windows[0].service, &service());
        EXPECT_EQ(windows->windows[0].orderedFront, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(StoredSwitch, WidgetAtLaunch,
                         ::testing::Values(StoredWidget{"OnAtQuit", true, 1}, StoredWidget{"OffAtQuit", false, 0},
                                           StoredWidget{"NeverTurnedOn", std::nullopt, 0}),
                         [](const ::testing::TestParamInfo<StoredWidget>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(Launched, TheStatusItemHoldsThePillAtItsWidth)
{
    launch();
    ASSERT_EQ(test.statusBar().items.size(), 1u);
    EXPECT_EQ(item()->autosaveName(), QStringLiteral("OrvellaPlayer"));
    EXPECT_DOUBLE_EQ(item()->length(), 185);
    ASSERT_NE(delegate->hosting(), nullptr);
    EXPECT_EQ(delegate->hosting()->size(), QSize(185, StatusBar::kThickness));
    auto* hosting = qobject_cast<StatusHostingView*>(delegate->hosting());
    ASSERT_NE(hosting, nullptr);
    EXPECT_NE(qobject_cast<MenuBarPlayerView*>(hosting->rootView()), nullptr);
}

TEST_F(Launched, AStoredChoiceOfElementsSetsTheFirstWidth)
{
    defaults().setBool(PillVisibilityManager::kShowTitleKey, false);
    launch();
    EXPECT_DOUBLE_EQ(item()->length(), 124);
    EXPECT_EQ(delegate->hosting()->width(), 124);
}

TEST_F(Launched, TheDelegateTakesItsStatusItemWithIt)
{
    launch();
    QPointer<QWidget> view = delegate->hosting();
    delegate.reset();
    EXPECT_TRUE(test.statusBar().items.empty());
    EXPECT_TRUE(view.isNull());
}

// Width binding

TEST_F(Launched, TurningAnElementOffResizesTheItemOnTheNextTurn)
{
    launch();
    QWidget* view = delegate->hosting();
    view->move(3, 0); // the origin is kept, whatever it is
    struct Case {
        void (PillVisibilityManager::*set)(bool);
        bool value;
        double width;
    };
    const Case cases[] = {
        {&PillVisibilityManager::setShowTitle, false, 124},
        {&PillVisibilityManager::setShowAlbumArt, false, 106},
        {&PillVisibilityManager::setShowAlbumArt, false, 106}, // the same value again
        {&PillVisibilityManager::setShowTitle, true, 167},
    };
    double before = item()->length();
    for (const Case& c : cases) {
        (PillVisibilityManager::shared().*c.set)(c.value);
        EXPECT_DOUBLE_EQ(item()->length(), before); // not yet
        TestContext::flushMainQueue();
        EXPECT_DOUBLE_EQ(item()->length(), c.width);
        EXPECT_EQ(view->geometry(), QRect(3, 0, int(c.width), StatusBar::kThickness));
        before = c.width;
    }
}

// Capture gating

struct Gating : Launched {
    void SetUp() override
    {
        // The live-capture switch is on, without capture being started by it.
        defaults().setBool(AudioBridge::kEnabledKey, true);
    }

    bool capturing() { return test.systemMix().isRunning(); }

    void setPlaying(bool playing)
    {
        host.play(App::spotify, {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 600, {}},
                  playing ? QStringLiteral("playing") : QStringLiteral("paused"));
        host.postState(App::spotify);
        TestContext::flushMainQueue();
        ASSERT_EQ(service().isPlaying(), playing);
    }

    void disableVisualizerIn(PowerMode mode)
    {
        PowerModeManager::shared().updateSettings(mode, [](PowerModeSettings& s) { s.visualizerEnabled = false; });
    }
};

TEST_F(Gating, CaptureFollowsPlaybackAndEqualValuesApplyOnce)
{
    launch();
    EXPECT_FALSE(capturing());

    setPlaying(true);
    EXPECT_TRUE(capturing());

    // Capture drops out behind the delegate's back; another "playing" is no change.
    AudioBridge::shared().captureService().stop();
    host.postState(App::spotify);
    TestContext::flushMainQueue();
    EXPECT_FALSE(capturing());

    setPlaying(false);
    EXPECT_FALSE(capturing());
    setPlaying(true);
    EXPECT_TRUE(capturing());
}

TEST_F(Gating, TheRecheckRestartsCaptureWhilePlayingAndLeavesItAloneWhilePaused)
{
    launch();
    setPlaying(true);
    AudioBridge::shared().captureService().stop();
    test.advance(AppDelegate::kAudioRetryInterval - 1);
    EXPECT_FALSE(capturing());
    test.advance(1);
    EXPECT_TRUE(capturing());

    setPlaying(false);
    AudioBridge::shared().captureService().start();
    test.advance(2 * AppDelegate::kAudioRetryInterval);
    EXPECT_TRUE(capturing()) << "the re-check never stops capture";
}

TEST_F(Gating, APlayerAlreadyPlayingAtLaunchStartsCapture)
{
    host.play(App::spotify, {QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 600, {}});
    launch();
    ASSERT_TRUE(service().isPlaying());
    EXPECT_TRUE(capturing());
}

TEST_F(Gating, WithoutTheVisualizerPlayingNeverStartsCapture)
{
    disableVisualizerIn(PowerMode::normal);
    launch();
    setPlaying(true);
    EXPECT_FALSE(capturing());
    test.advance(AppDelegate::kAudioRetryInterval);
    EXPECT_FALSE(capturing());
}

TEST_F(Gating, TheLiveCaptureSwitchOffKeepsCaptureOff)
{
    defaults().setBool(AudioBridge::kEnabledKey, false);
    launch();
    setPlaying(true);
    EXPECT_FALSE(capturing());
}

TEST_F(Gating, APowerStateChangeReappliesWithinOneTurn)
{
    disableVisualizerIn(PowerMode::lowPower);
    launch();
    setPlaying(true);
    ASSERT_TRUE(capturing());

    test.powerSource().setLowPower(true);
    TestContext::flushMainQueue();
    EXPECT_EQ(PowerModeManager::shared().effectiveMode(), PowerMode::lowPower);
    EXPECT_FALSE(capturing());

    test.powerSource().setLowPower(false);
    TestContext::flushMainQueue();
    EXPECT_TRUE(capturing());
}

TEST_F(Gating, SilenceInSystemAudioModePausesOnceAndCaptureKeepsListening)
{
    AudioSourceManager::shared().setEnabledSources(AudioSources{7});
    launch();
    // A browser's sound as the capture reports it, one band update at a time.
    AudioCaptureService& capture = AudioBridge::shared().captureService();
    const auto update = [&](bool live, float level) {
        Q_EMIT capture.isLiveChanged(live);
        Q_EMIT capture.bandsChanged({level, level, 0, 0});
        TestContext::flushMainQueue();
    };
    // Starting capture publishes one silent update of its own.
    for (int i = 0; i < 7; ++i)
        update(true, 0.5);
    ASSERT_EQ(service().activePlayer(), NowPlayingService::Player::systemAudio);
    ASSERT_TRUE(service().isPlaying());
    ASSERT_TRUE(capturing());
    const int starts = test.systemMix().startCount();

    // The browser goes quiet: still live for 2 s, then not, 30 updates a second.
    QSignalSpy playing(&service(), &NowPlayingService::isPlayingChanged);
    for (int i = 0; i < 30 * 6; ++i)
        update(i < 60, 0);
    EXPECT_FALSE(service().isPlaying());
    EXPECT_EQ(playing.count(), 1);
    EXPECT_TRUE(capturing()) << "capture keeps listening for the sound to come back";
    EXPECT_EQ(test.systemMix().startCount(), starts);

    for (int i = 0; i < 6; ++i)
        update(true, 0.5);
    EXPECT_TRUE(service().isPlaying());
    EXPECT_EQ(test.systemMix().startCount(), starts);

    // Quiet long enough for system audio to be left: nothing uses capture then.
    for (int i = 0; i < 15; ++i)
        update(false, 0);
    test.advance(10);
    EXPECT_EQ(service().activePlayer(), NowPlayingService::Player::none);
    EXPECT_FALSE(capturing());
}

TEST_F(Gating, TurningLiveCaptureOnWhileNothingPlaysDoesNotLeaveItRunning)
{
    defaults().setBool(AudioBridge::kEnabledKey, false);
    launch();
    AudioBridge::shared().setEnabled(true);
    EXPECT_TRUE(capturing()) << "the switch starts capture at once";
    TestContext::flushMainQueue();
    EXPECT_FALSE(capturing());
    EXPECT_FALSE(AudioBridge::shared().captureService().isRunning());
    // And a player that starts later gets it.
    setPlaying(true);
    EXPECT_TRUE(capturing());
}

TEST_F(Gating, ThePillsVisualizerSwitchOffStopsCaptureForAPlayer)
{
    launch();
    setPlaying(true);
    ASSERT_TRUE(capturing());
    PillVisibilityManager::shared().setShowVisualizer(false);
    TestContext::flushMainQueue();
    EXPECT_FALSE(capturing());
    test.advance(AppDelegate::kAudioRetryInterval);
    EXPECT_FALSE(capturing());
    PillVisibilityManager::shared().setShowVisualizer(true);
    TestContext::flushMainQueue();
    EXPECT_TRUE(capturing());
}

TEST_F(Gating, NothingIsAppliedOnceTheDelegateIsGone)
{
    launch();
    setPlaying(true);
    delegate->powerModeMaybeChanged();
    delegate.reset();
    AudioBridge::shared().captureService().stop();
    test.powerSource().setLowPower(true);
    test.advance(AppDelegate::kAudioRetryInterval);
    EXPECT_FALSE(capturing());
}

// Main menu

// A text field stand-in that counts the editing commands it receives.
class Editor : public QWidget {
    Q_OBJECT
public:
    Editor() { setFocusPolicy(Qt::StrongFocus); }
    QStringList received;
public Q_SLOTS:
    void undo() { received << QStringLiteral("undo"); }
    void redo() { received << QStringLiteral("redo"); }
    void cut() { received << QStringLiteral("cut"); }
    void copy() { received << QStringLiteral("copy"); }
    void paste() { received << QStringLiteral("paste"); }
    void selectAll() { received << QStringLiteral("selectAll"); }
};

TEST_F(Launched, TheMainMenuHasTheApplicationAndEditMenusWithTheirKeys)
{
    launch();
    const QMenu& menu = delegate->mainMenu()->menu();
    ASSERT_EQ(menu.actions().size(), 2);
    QMenu* application = menu.actions()[0]->menu();
    QMenu* edit = menu.actions()[1]->menu();
    ASSERT_TRUE(application && edit);
    EXPECT_TRUE(menu.actions()[0]->text().isEmpty());
    EXPECT_EQ(edit->title(), QStringLiteral("Edit"));

    auto layout = [](const QMenu* m) {
        QStringList rows;
        for (const QAction* a : m->actions())
            rows << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char(' ') + a->shortcut().toString());
        return rows;
    };
    EXPECT_EQ(layout(application), QStringList({"Hide Orvella Ctrl+H", "-", "Quit Orvella Ctrl+Q"}));
    EXPECT_EQ(layout(edit),
              QStringList({"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "-", "Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V",
                           "Select All Ctrl+A"}));
}

TEST_F(Launched, EditingKeysReachWhateverHasTheKeyboardInAnyWindow)
{
    defaults().setBool(OnboardingWindowController::kCompleteKey, true);
    launch();
    QWidget window;
    auto* editor = new Editor;
    (new QVBoxLayout(&window))->addWidget(editor);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->received, QStringList({"undo", "redo", "cut", "copy", "paste", "selectAll"}));

    // A real text field takes the same keys itself, and acts once.
    auto* field = new QLineEdit;
    window.layout()->addWidget(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("x"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

TEST_F(Launched, HideClosesTheWindowsButNotTheStatusItemAndPopupsGetNoMenuKeys)
{
    launch();
    QWidget* onboarding = OnboardingWindowController::current()->window();
    ASSERT_TRUE(onboarding->isVisible());
    QWidget statusWindow;
    statusWindow.setObjectName(QStringLiteral("status window"));
    item()->view()->setParent(&statusWindow);
    statusWindow.show();

    QMenu popup;
    popup.addAction(QStringLiteral("Row"));
    popup.popup(QPoint(10, 10));
    TestContext::flushMainQueue();
    EXPECT_EQ(popup.actions().size(), 1);

    delegate->mainMenu()->action(QStringLiteral("Hide Orvella"))->trigger();
    EXPECT_FALSE(onboarding->isVisible());
    EXPECT_TRUE(statusWindow.isVisible());
    item()->view()->setParent(nullptr);
}

} // namespace

#include "AppDelegateTest.moc"
