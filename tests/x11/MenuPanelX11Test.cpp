#include "design/AnimationDriver.h"
#include "panels/OrvellaMenuPanel.h"
#include "panels/OrvellaMenuView.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/X11Session.h"
#include "x11/PanelX11Fixture.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Item = OrvellaMenuItem;

// A glass menu panel on the real X server.
struct MenuPanelX11 : PanelX11Fixture {
    std::unique_ptr<OrvellaMenuPanel> panel;

    void TearDown() override
    {
        panel.reset();
        TestContext::flushMainQueue();
    }

    // Info rows only: a click inside taps nothing.
    void make()
    {
        panel = std::make_unique<OrvellaMenuPanel>(
            [] {
                return std::vector<Item>{Item(Item::Info{"First"}), Item(Item::Info{"Second"}),
                                         Item(Item::Info{"Third"})};
            },
            QRect(600, 0, 185, 28));
        panel->onClose = [this] { ++closed; };
    }
    void open()
    {
        make();
        panel->present();
        test.advance(OrvellaMenuPanel::kOpenDuration + 0.05);
        ASSERT_FALSE(panel->isEntering());
    }
    static constexpr unsigned long kAllDesktops = 0xFFFFFFFF;
    std::optional<unsigned long> desktop() const
    {
        const QList<long> values = other->cardinals(panelId(), "_NET_WM_DESKTOP");
        if (values.size() != 1)
            return std::nullopt;
        return static_cast<unsigned long>(values[0]) & 0xFFFFFFFF;
    }
    unsigned long panelId() const { return static_cast<unsigned long>(panel->window()->winId()); }
    bool mapped() const { return panel->window()->windowHandle()->isExposed(); }
};

TEST_F(MenuPanelX11, AClickInAnotherClientClosesItAClickInsideDoesNotAlsoWhileOpening)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    other->createWindow(QRect(20, 400, 200, 200));

    // Inside: nothing.
    open();
    ASSERT_TRUE(waitFor([&] { return mapped(); }));
    other->click(panel->frame().center());
    awaitEarlierPresses(panel->frame().center());
    EXPECT_FALSE(panel->isClosing());

    // In the other client's window: closed.
    other->click(QPoint(100, 500));
    EXPECT_TRUE(waitFor([&] { return panel->isClosing(); }));
    test.advance(1);
    EXPECT_EQ(closed, 1);

    // 0.05 s into the opening, the same.
    make();
    panel->present();
    test.advance(0.05);
    ASSERT_TRUE(panel->isEntering());
    other->click(QPoint(120, 520));
    EXPECT_TRUE(waitFor([&] { return panel->isClosing(); }));
    test.advance(1);
    EXPECT_EQ(closed, 2);
}

TEST_F(MenuPanelX11, IsAStickyUtilityWindowOnEveryDesktop)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    open();
    ASSERT_TRUE(waitFor([&] { return mapped(); }));
    EXPECT_TRUE(other->windowTypes(panelId()).contains("_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_TRUE(other->states(panelId()).contains("_NET_WM_STATE_STICKY"));
    EXPECT_TRUE(other->states(panelId()).contains("_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(desktop(), kAllDesktops);
}

TEST_F(MenuPanelX11, UnderAWindowManagerEscapeReachesItAlsoWhileOpening)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    WindowManager openbox;
    ORVELLA_REQUIRE_SERVER(openbox.isRunning(), openbox.failure());
    // Ready once it has managed what was there and taken the focus lists.
    ASSERT_TRUE(waitFor([&] { return other->hasProperty(other->root(), "_NET_CLIENT_LIST"); }));
    for (const bool whileOpening : {false, true}) {
        make();
        panel->present();
        test.advance(whileOpening ? 0.05 : OrvellaMenuPanel::kOpenDuration + 0.05);
        ASSERT_EQ(panel->isEntering(), whileOpening);
        // The window manager hands it the keyboard.
        ASSERT_TRUE(waitFor([&] { return other->inputFocus() == panelId(); })) << whileOpening;
        // On every desktop under the manager too.
        EXPECT_EQ(desktop(), kAllDesktops);
        other->pressKey("Escape");
        EXPECT_TRUE(waitFor([&] { return panel->isClosing(); })) << whileOpening;
        test.advance(1);
        panel.reset();
    }
}

TEST_F(MenuPanelX11, WithoutACompositorTheWindowIsCutToTheRoundedMenu)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    open();
    ASSERT_TRUE(waitFor([&] { return mapped(); }));
    EXPECT_EQ(panel->shadowMargin(), 0);
    const QRect frame = panel->frame();
    EXPECT_EQ(other->geometry(panelId()), frame);
    QRegion bounding;
    for (const QRect& rect : other->shape(panelId(), X11Probe::ShapeKind::bounding))
        bounding += rect;
    EXPECT_TRUE(bounding.contains(QPoint(frame.width() / 2, frame.height() / 2)));
    EXPECT_TRUE(bounding.contains(QPoint(frame.width() / 2, 1)));
    for (const QPoint corner : {QPoint(0, 0), QPoint(frame.width() - 1, 0), QPoint(0, frame.height() - 1),
                                QPoint(frame.width() - 1, frame.height() - 1)})
        EXPECT_FALSE(bounding.contains(corner)) << corner.x() << "," << corner.y();
}

TEST_F(MenuPanelX11, WithACompositorTheShadowMarginTakesNoClicksAndFollowsTheCompositor)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    open();
    ASSERT_TRUE(waitFor([&] { return mapped(); }));
    const QRect frame = panel->frame();
    const int m = OrvellaMenuPanel::kShadowMargin;
    {
        // Started while the panel is open.
        Compositor xcompmgr;
        ORVELLA_REQUIRE_SERVER(xcompmgr.isRunning(), xcompmgr.failure());
        ASSERT_TRUE(waitFor([&] { return panel->shadowMargin() == m; }));
        EXPECT_EQ(panel->frame(), frame);
        EXPECT_TRUE(waitFor([&] { return other->geometry(panelId()) == frame.adjusted(-m, -m, m, m); }));
        QRegion input;
        for (const QRect& rect : other->shape(panelId(), X11Probe::ShapeKind::input))
            input += rect;
        EXPECT_TRUE(input.contains(QPoint(m + frame.width() / 2, m + frame.height() / 2)));
        EXPECT_FALSE(input.contains(QPoint(m / 2, m + frame.height() / 2)));
        EXPECT_FALSE(input.contains(QPoint(m + frame.width() / 2, m + frame.height() + 4)));
        // Drawn in full: the shadow below the menu is there, the far corner clear.
        QRegion bounding;
        for (const QRect& rect : other->shape(panelId(), X11Probe::ShapeKind::bounding))
            bounding += rect;
        EXPECT_TRUE(bounding.contains(QPoint(1, 1)));
        ASSERT_TRUE(waitFor([&] {
            const QImage look = other->grabWithAlpha(panelId());
            return look.hasAlphaChannel() && qAlpha(look.pixel(m + frame.width() / 2, m + frame.height() + 4)) > 40;
        }));
        const QImage look = other->grabWithAlpha(panelId());
        EXPECT_LT(qAlpha(look.pixel(1, 1)), 5);

        // A click in the margin goes to what lies below, and closes the panel.
        other->click(frame.bottomLeft() + QPoint(frame.width() / 2, m / 2 + 2));
        EXPECT_TRUE(waitFor([&] { return panel->isClosing(); }));
        test.advance(1);
        EXPECT_EQ(closed, 1);
    }

    // Without the compositor again, a new panel has no margin.
    open();
    EXPECT_EQ(panel->shadowMargin(), 0);
}

} // namespace
