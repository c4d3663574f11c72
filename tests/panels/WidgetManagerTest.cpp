#include "panels/WidgetManager.h"
#include "nowplaying/NowPlayingService.h"
#include "platform/UserDefaults.h"
#include "support/FakeWidgetWindow.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Getter = bool (WidgetManager::*)() const;
using Setter = void (WidgetManager::*)(bool);
using Changed = void (WidgetManager::*)(bool);

struct WidgetSwitch {
    const char* key;
    bool fallback;
    Getter get;
    Setter set;
    Changed changed;
};

const WidgetSwitch kSwitches[] = {
    {"orvella.widget.enabled", false, &WidgetManager::isEnabled, &WidgetManager::setEnabled,
     &WidgetManager::isEnabledChanged},
    {"orvella.widget.showArtwork", true, &WidgetManager::showArtwork, &WidgetManager::setShowArtwork,
     &WidgetManager::showArtworkChanged},
    {"orvella.widget.showTitle", true, &WidgetManager::showTitle, &WidgetManager::setShowTitle,
     &WidgetManager::showTitleChanged},
    {"orvella.widget.showArtist", true, &WidgetManager::showArtist, &WidgetManager::setShowArtist,
     &WidgetManager::showArtistChanged},
    {"orvella.widget.showProgress", true, &WidgetManager::showProgress, &WidgetManager::setShowProgress,
     &WidgetManager::showProgressChanged},
    {"orvella.widget.showTransport", true, &WidgetManager::showTransport, &WidgetManager::setShowTransport,
     &WidgetManager::showTransportChanged},
    {"orvella.widget.showLyric", false, &WidgetManager::showLyric, &WidgetManager::setShowLyric,
     &WidgetManager::showLyricChanged},
    {"orvella.widget.alwaysOnTop", true, &WidgetManager::alwaysOnTop, &WidgetManager::setAlwaysOnTop,
     &WidgetManager::alwaysOnTopChanged},
};

struct WidgetOwner : ::testing::Test {
    TestContext test;
    NowPlayingService service;
    std::shared_ptr<FakeWidgetWindowJournal> windows = std::make_shared<FakeWidgetWindowJournal>();

    UserDefaults& defaults() { return test.context().defaults(); }

    // A manager as setup leaves it: the fake window maker and the service.
    WidgetManager& manager(bool withService = true)
    {
        WidgetManager& widget = WidgetManager::shared();
        widget.setWindowFactory(FakeWidgetWindow::factory(windows));
        if (withService)
            widget.setService(&service);
        return widget;
    }
};

TEST_F(WidgetOwner, FirstLaunchIsHiddenAndWritesNothing)
{
    QSignalSpy writes(&defaults(), &UserDefaults::changed);
    WidgetManager& widget = manager();
    widget.restoreIfNeeded();
    for (const WidgetSwitch& s : kSwitches)
        EXPECT_EQ((widget.*s.get)(), s.fallback) << s.key;
    EXPECT_TRUE(widget.allowWindowDrag());
    EXPECT_TRUE(windows->windows.isEmpty());
    EXPECT_EQ(widget.window(), nullptr);
    EXPECT_EQ(writes.count(), 0);

    widget.setEnabled(true);
    ASSERT_EQ(windows->windows.size(), 1);
    EXPECT_EQ(windows->windows[0].service, &service);
    EXPECT_EQ(windows->windows[0].alwaysOnTop, true) << "floats above normal windows by default";
    EXPECT_EQ(windows->windows[0].orderedFront, 1);
}

TEST_F(WidgetOwner, EachSwitchIsStoredUnderItsKeyAndOnlyAnUnchangedValueIsNotRewritten)
{
    WidgetManager& widget = manager(false);
    for (const WidgetSwitch& s : kSwitches) {
        SCOPED_TRACE(s.key);
        const QString key = QString::fromLatin1(s.key);
        QSignalSpy published(&widget, s.changed);
        QSignalSpy writes(&defaults(), &UserDefaults::changed);
        (widget.*s.set)(!s.fallback);
        (widget.*s.set)(!s.fallback); // the current value again: announced, not rewritten
        EXPECT_EQ(published.count(), 2);
        EXPECT_EQ((widget.*s.get)(), !s.fallback);
        EXPECT_EQ(defaults().boolValue(key), !s.fallback);
        ASSERT_EQ(writes.count(), 1);
        EXPECT_EQ(writes.at(0).at(0).toString(), key) << "no other switch is touched";
    }
    // A new owner (the next launch) reads them back.
    WidgetManager relaunched;
    for (const WidgetSwitch& s : kSwitches)
        EXPECT_EQ((relaunched.*s.get)(), !s.fallback) << s.key;
}

TEST_F(WidgetOwner, AValueThatIsNotABooleanReadsAsTheDefault)
{
    for (const WidgetSwitch& s : kSwitches)
        defaults().setString(QString::fromLatin1(s.key), s.fallback ? QStringLiteral("false") : QStringLiteral("true"));
    WidgetManager widget;
    for (const WidgetSwitch& s : kSwitches) {
        EXPECT_EQ((widget.*s.get)(), s.fallback) << s.key;
        EXPECT_TRUE(defaults().string(QString::fromLatin1(s.key)).has_value()) << "left as stored: " << s.key;
    }
}

TEST_F(WidgetOwner, EnablingAShownWidgetBringsTheSameWindowForward)
{
    WidgetManager& widget = manager();
    widget.setEnabled(true);
    widget.setEnabled(true);
    widget.restoreIfNeeded();
    ASSERT_EQ(windows->windows.size(), 1);
    EXPECT_EQ(windows->alive(), 1);
    EXPECT_EQ(windows->windows[0].orderedFront, 3);
}

TEST_F(WidgetOwner, DisableClosesAndReleasesTheWindowAndStoresFalse)
{
    WidgetManager& widget = manager();
    widget.setEnabled(true);
    QSignalSpy published(&widget, &WidgetManager::isEnabledChanged);
    widget.disable();
    EXPECT_FALSE(widget.isEnabled());
    ASSERT_EQ(published.count(), 1);
    EXPECT_FALSE(published.at(0).at(0).toBool());
    EXPECT_TRUE(windows->windows[0].closed);
    EXPECT_EQ(windows->alive(), 0);
    EXPECT_EQ(widget.window(), nullptr);
    EXPECT_EQ(defaults().boolValue(WidgetManager::kEnabledKey), false);

    // Shown again: a new window; after a relaunch it stays hidden.
    widget.setEnabled(true);
    EXPECT_EQ(windows->windows.size(), 2);
    widget.disable();
    WidgetManager relaunched;
    relaunched.setWindowFactory(FakeWidgetWindow::factory(windows));
    relaunched.setService(&service);
    relaunched.restoreIfNeeded();
    EXPECT_EQ(windows->windows.size(), 2);
}

TEST_F(WidgetOwner, AlwaysOnTopMovesAShownWindowAtOnceAndIsOnlyStoredWhileHidden)
{
    WidgetManager& widget = manager();
    widget.setAlwaysOnTop(false); // hidden: stored only
    EXPECT_TRUE(windows->windows.isEmpty());
    EXPECT_EQ(defaults().boolValue(WidgetManager::kAlwaysOnTopKey), false);

    widget.setEnabled(true);
    ASSERT_EQ(windows->windows.size(), 1);
    EXPECT_EQ(windows->windows[0].alwaysOnTop, false) << "the new window takes the stored level";
    widget.setAlwaysOnTop(true);
    EXPECT_EQ(windows->windows[0].alwaysOnTop, true);
    widget.setAlwaysOnTop(false);
    EXPECT_EQ(windows->windows[0].alwaysOnTop, false);
    EXPECT_EQ(windows->windows.size(), 1);
}

TEST_F(WidgetOwner, ResetPositionForgetsTheFrameAndMovesOnlyAShownWindow)
{
    WidgetManager& widget = manager();
    const QRectF visible(0, 0, 1440, 875);
    int asked = 0;
    widget.setMainScreenArea([&]() -> std::optional<QRectF> {
        ++asked;
        return visible;
    });
    const QVariantMap saved{{QStringLiteral("x"), 10.0},
                            {QStringLiteral("y"), 20.0},
                            {QStringLiteral("w"), 300.0},
                            {QStringLiteral("h"), 140.0}};

    defaults().setDictionary(WidgetManager::keyFrame, saved);
    widget.resetPosition(); // hidden
    EXPECT_FALSE(defaults().contains(WidgetManager::keyFrame));
    EXPECT_EQ(asked, 0);

    widget.setEnabled(true);
    defaults().setDictionary(WidgetManager::keyFrame, saved);
    widget.resetPosition();
    EXPECT_FALSE(defaults().contains(WidgetManager::keyFrame));
    ASSERT_EQ(windows->windows[0].frames.size(), 1);
    EXPECT_EQ(windows->windows[0].frames[0], QRectF(1120, 695, 300, 140));

    // No main screen: the frame is still forgotten, the window stays put.
    widget.setMainScreenArea([] { return std::optional<QRectF>(); });
    defaults().setDictionary(WidgetManager::keyFrame, saved);
    widget.resetPosition();
    EXPECT_FALSE(defaults().contains(WidgetManager::keyFrame));
    EXPECT_EQ(windows->windows[0].frames.size(), 1);
}

TEST_F(WidgetOwner, DefaultFrameSitsInTheTopRightOfAnyVisibleArea)
{
    EXPECT_EQ(WidgetManager::defaultFrame(QRectF(0, 0, 1440, 875)), QRectF(1120, 695, 300, 140));
    // A second screen to the left and lower: the same insets from its own edges.
    EXPECT_EQ(WidgetManager::defaultFrame(QRectF(-1920, -200, 1920, 1080)), QRectF(-320, 700, 300, 140));
}

TEST_F(WidgetOwner, WithoutAServiceTheWidgetWaitsUntilOneIsSetAndRestored)
{
    defaults().setBool(WidgetManager::kEnabledKey, true);
    WidgetManager& widget = manager(false);
    widget.restoreIfNeeded();
    widget.setEnabled(true);
    EXPECT_TRUE(windows->windows.isEmpty());
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_EQ(defaults().boolValue(WidgetManager::kEnabledKey), true) << "stays enabled and stored";

    widget.setService(&service);
    EXPECT_TRUE(windows->windows.isEmpty()) << "setting the service shows nothing by itself";
    widget.restoreIfNeeded();
    ASSERT_EQ(windows->windows.size(), 1);
    EXPECT_EQ(windows->windows[0].service, &service);
}

TEST_F(WidgetOwner, TheServiceIsHeldWeakly)
{
    WidgetManager& widget = manager(false);
    auto shortLived = std::make_unique<NowPlayingService>();
    widget.setService(shortLived.get());
    shortLived.reset();
    EXPECT_EQ(widget.service(), nullptr);
    widget.setEnabled(true);
    EXPECT_TRUE(windows->windows.isEmpty());
}

TEST_F(WidgetOwner, AllowWindowDragIsAnnouncedButNeverStored)
{
    WidgetManager& widget = manager();
    QSignalSpy published(&widget, &WidgetManager::allowWindowDragChanged);
    QSignalSpy writes(&defaults(), &UserDefaults::changed);
    widget.setAllowWindowDrag(false);
    widget.setAllowWindowDrag(false);
    EXPECT_FALSE(widget.allowWindowDrag());
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(writes.count(), 0);
}

} // namespace
