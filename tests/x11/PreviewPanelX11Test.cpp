#include "design/AnimationDriver.h"
#include "nowplaying/NowPlayingService.h"
#include "panels/OrvellaPreviewPanel.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/X11Session.h"
#include "x11/PanelX11Fixture.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A preview panel on the real X server, over a now-playing service.
struct PreviewPanelX11 : PanelX11Fixture {
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<OrvellaPreviewPanel> panel;

    void SetUp() override
    {
        PanelX11Fixture::SetUp();
        if (X11Session::display().isEmpty())
            return;
        service = std::make_unique<NowPlayingService>();
        TestContext::flushMainQueue();
    }
    void TearDown() override
    {
        panel.reset();
        service.reset();
        TestContext::flushMainQueue();
    }

    unsigned long panelId() const { return static_cast<unsigned long>(panel->window()->winId()); }
    bool mapped() const { return panel->window()->windowHandle()->isExposed(); }

    void make()
    {
        panel = std::make_unique<OrvellaPreviewPanel>(service.get(), QRect(500, 0, 185, 28));
        panel->onClose = [this] { ++closed; };
    }
};

TEST_F(PreviewPanelX11, AClickInAnotherClientClosesItAClickInsideDoesNot)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    other->createWindow(QRect(20, 700, 200, 200));
    make();
    panel->present();
    test.advance(OrvellaPreviewPanel::kOpenDuration + 0.05);
    ASSERT_TRUE(waitFor([&] { return mapped(); }));
    ASSERT_GT(panel->frame().height(), 500);
    EXPECT_EQ(other->geometry(panelId()), panel->frame());

    const QPoint inside = panel->frame().center();
    other->click(inside);
    awaitEarlierPresses(inside);
    EXPECT_FALSE(panel->isClosing());

    other->click(QPoint(100, 800));
    EXPECT_TRUE(waitFor([&] { return panel->isClosing(); }));
    test.advance(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(watch().isWatching());
}

TEST_F(PreviewPanelX11, UnderAWindowManagerEscapeOrSpaceDuringTheDropClosesIt)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    WindowManager openbox;
    ORVELLA_REQUIRE_SERVER(openbox.isRunning(), openbox.failure());
    ASSERT_TRUE(waitFor([&] { return other->hasProperty(other->root(), "_NET_CLIENT_LIST"); }));
    int expected = 0;
    for (const char* key : {"Escape", "space"}) {
        make();
        panel->present();
        test.advance(0.1); // a fifth of the way down
        ASSERT_GT(AnimationDriver::shared().runningAnimations(), 0) << "still dropping";
        ASSERT_TRUE(waitFor([&] { return other->inputFocus() == panelId(); })) << key;
        other->pressKey(key);
        EXPECT_TRUE(waitFor([&] { return panel->isClosing(); })) << key;
        test.advance(1);
        EXPECT_EQ(closed, ++expected) << key;
        panel.reset();
    }
}

} // namespace
