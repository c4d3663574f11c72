#include "design/AnimationDriver.h"
#include "design/SystemSymbol.h"
#include "online/SpotifyAuthManager.h"
#include "panels/MenuStyleManager.h"
#include "panels/OrvellaGlassBackdrop.h"
#include "panels/OrvellaMenuPanel.h"
#include "panels/OrvellaMenuView.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Item = OrvellaMenuItem;

Item action(const QString& title, std::function<void()> handler = {})
{
    return Item(Item::Action{title, QStringLiteral("gear"), std::move(handler)});
}
Item toggle(const QString& title, bool isOn, std::function<void()> handler = {})
{
    return Item(Item::Toggle{title, std::nullopt, isOn, std::move(handler)});
}
Item submenu(const QString& title, std::vector<Item> children)
{
    return Item(Item::Submenu{title, QStringLiteral("list.bullet"), std::move(children)});
}

TEST(OrvellaMenuItems, TitleAndIconComeOnlyFromTheKindsThatHaveThem)
{
    struct Case {
        Item item;
        QString title;
        std::optional<QString> icon;
    };
    const Case cases[] = {
        {Item(Item::Header{"Song", QStringLiteral("Band")}), "Song", std::nullopt},
        {Item(Item::Info{"Dim"}), "Dim", std::nullopt},
        {Item(Item::Action{"Act", QStringLiteral("gear"), {}}), "Act", QStringLiteral("gear")},
        {Item(Item::Toggle{"Tog", std::nullopt, true, {}}), "Tog", std::nullopt},
        {Item(Item::Submenu{"Sub", QStringLiteral("link"), {}}), "Sub", QStringLiteral("link")},
        {Item(Item::Separator{}), "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.item.title(), c.title);
        EXPECT_EQ(c.item.icon(), c.icon) << c.title.toStdString();
    }
}

TEST(OrvellaGlassBackdrops, DefaultsToThePopoverAndFillsItsRectTranslucentDark)
{
    OrvellaGlassBackdrop backdrop;
    EXPECT_EQ(backdrop.material, OrvellaGlassBackdrop::Material::popover);
    EXPECT_EQ(backdrop.blendingMode, OrvellaGlassBackdrop::BlendingMode::behindWindow);
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    backdrop.paint(painter, QRectF(0, 0, 10, 10));
    painter.end();
    const QColor fill = image.pixelColor(5, 5);
    EXPECT_GT(fill.alpha(), 0);
    EXPECT_LT(fill.alpha(), 255);
    EXPECT_LT(fill.lightness(), 80);
    backdrop.material = OrvellaGlassBackdrop::Material::hudWindow;
    EXPECT_NE(backdrop.fillColor(), fill);
}

TEST(OrvellaMenuSymbols, EveryGlyphTheMenuDrawsExists)
{
    // The row icons the glass builder names, and the view's own marks.
    for (const char* name : {"arrow.up.right.square",
                             "bolt",
                             "chart.bar",
                             "chart.line.uptrend.xyaxis",
                             "clock.arrow.circlepath",
                             "dot.radiowaves.left.and.right",
                             "gear",
                             "hand.thumbsdown",
                             "hand.thumbsdown.fill",
                             "heart",
                             "heart.fill",
                             "link",
                             "list.bullet",
                             "moon.zzz",
                             "power",
                             "rectangle.expand.vertical",
                             "rectangle.on.rectangle",
                             "trash",
                             "waveform",
                             "xmark.circle",
                             "music.note",
                             "checkmark",
                             "chevron.right",
                             "chevron.down"})
        EXPECT_TRUE(SystemSymbol::exists(QString::fromLatin1(name))) << name;
}

// The menu view

struct MenuView : ::testing::Test {
    TestContext test;
    std::vector<Item> items;
    int provided = 0;
    std::vector<QString> calls;
    std::vector<QSizeF> sizes;
    std::unique_ptr<OrvellaMenuView> view;

    void make()
    {
        view = std::make_unique<OrvellaMenuView>(
            [this] {
                ++provided;
                return items;
            },
            [this] { calls.push_back("dismiss"); }, [this](QSizeF size) { sizes.push_back(size); });
    }
    QPointF centre(const QString& key) const
    {
        const std::optional<QRectF> rect = view->rowRect(key);
        EXPECT_TRUE(rect) << key.toStdString();
        return rect ? rect->center() : QPointF();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
    void drag(QPointF from, QPointF to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to);
    }
    void tap(const QString& key) { drag(centre(key), centre(key)); }
};

TEST_F(MenuView, AnEmptyListIsThePaddingOnlyAndIsReportedOnce)
{
    make();
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], QSizeF(300, 12));
    EXPECT_EQ(view->size(), QSize(300, 12));
    view->refresh();
    EXPECT_EQ(sizes.size(), 1u); // unchanged sizes are not reported again
}

TEST_F(MenuView, RowsAreBuiltOncePerStateChangeAndPaintedAsBuilt)
{
    bool shuffle = false;
    items = {toggle("Shuffle", false, [&] { shuffle = !shuffle; }), submenu("More", {action("Inner")}), action("Last")};
    make();
    EXPECT_EQ(provided, 1); // the opening

    // Paints take the rows as built, whatever the provider would say now.
    const QImage off = ImageProbe::render(*view);
    items[0] = toggle("Shuffle", true, [&] { shuffle = !shuffle; });
    const QImage stillOff = ImageProbe::render(*view);
    ImageProbe::render(*view);
    EXPECT_EQ(provided, 1);
    const QRectF row = *view->rowRect("0");
    const QRect trailing(int((row.right() - 24) * 2), int(row.top() * 2), 40, int(row.height() * 2));
    EXPECT_LT(ImageProbe::meanDifference(stillOff.copy(trailing), off.copy(trailing)), 0.5);

    // One build per change of the view's state, none for a move that changes nothing.
    struct Step {
        const char* what;
        std::function<void()> act;
        int builds;
    };
    const Step steps[] = {
        {"hover", [&] { mouse(QEvent::MouseMove, centre("2")); }, 1},
        {"move within the row", [&] { mouse(QEvent::MouseMove, centre("2") + QPointF(20, 0)); }, 0},
        {"hover another row", [&] { mouse(QEvent::MouseMove, centre("1")); }, 1},
        {"press", [&] { mouse(QEvent::MouseButtonPress, centre("1"), Qt::LeftButton); }, 1},
        {"move while pressed", [&] { mouse(QEvent::MouseMove, centre("1") + QPointF(5, 0), Qt::LeftButton); }, 0},
        {"release that expands", [&] { mouse(QEvent::MouseButtonRelease, centre("1")); }, 1},
        {"tap a toggle", [&] { tap("0"); }, 3}, // hover, press, release with its handler
        {"a published change of an observed owner",
         [&] { MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass); }, 1},
        {"leave",
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(view.get(), &leave);
         },
         1},
    };
    for (const Step& step : steps) {
        const int before = provided;
        step.act();
        ImageProbe::render(*view);
        EXPECT_EQ(provided - before, step.builds) << step.what;
    }
    EXPECT_TRUE(shuffle);
    EXPECT_EQ(view->expandedKey(), QStringLiteral("1"));

    // The toggle's row shows the state of its last build.
    const QImage on = ImageProbe::render(*view);
    EXPECT_GT(ImageProbe::meanDifference(on.copy(trailing), off.copy(trailing)), 2.0);

    // Rows that grew show, and resize the menu, at the next state change.
    const double height = view->measuredSize().height();
    items.push_back(action("More"));
    ImageProbe::render(*view);
    EXPECT_DOUBLE_EQ(view->measuredSize().height(), height);
    mouse(QEvent::MouseMove, centre("0"));
    EXPECT_GT(sizes.back().height(), height + 20);
}

TEST_F(MenuView, ATapRunsTheHandlerOfTheRowsAsTheyAreAtTheRelease)
{
    std::vector<QString> ran;
    items = {action("Old", [&] { ran.push_back("old"); })};
    make();
    mouse(QEvent::MouseButtonPress, centre("0"), Qt::LeftButton);
    // A published change rebuilds the rows while the button is down.
    items = {action("New", [&] { ran.push_back("new"); })};
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::liquidGlass);
    mouse(QEvent::MouseButtonRelease, centre("0"));
    EXPECT_EQ(ran, (std::vector<QString>{"new"}));
    EXPECT_EQ(calls, (std::vector<QString>{"dismiss"}));

    // A place that holds no tappable row any more does nothing.
    ran.clear();
    mouse(QEvent::MouseButtonPress, centre("0"), Qt::LeftButton);
    items = {Item(Item::Info{"Gone"})};
    MenuStyleManager::shared().setStyle(OrvellaMenuStyle::classic);
    mouse(QEvent::MouseButtonRelease, centre("0"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(view->pressedKey(), std::nullopt);
}

TEST_F(MenuView, TheHoveredAndPressedRowsLightUpAndLeavingAnOldRowKeepsTheNewOne)
{
    items = {action("One"), action("Two")};
    make();
    const QImage idle = ImageProbe::render(*view);
    const QPointF inRowOne = centre("0") + QPointF(60, 0); // off the title and icon

    mouse(QEvent::MouseMove, centre("0"));
    EXPECT_EQ(view->hoveredKey(), QStringLiteral("0"));
    const QImage hovered = ImageProbe::render(*view);
    EXPECT_GT(ImageProbe::at(hovered, inRowOne).lightness(), ImageProbe::at(idle, inRowOne).lightness() + 10);

    mouse(QEvent::MouseMove, centre("1"));
    EXPECT_EQ(view->hoveredKey(), QStringLiteral("1"));

    mouse(QEvent::MouseButtonPress, centre("0"), Qt::LeftButton);
    EXPECT_EQ(view->pressedKey(), QStringLiteral("0"));
    const QImage pressed = ImageProbe::render(*view);
    EXPECT_GT(ImageProbe::at(pressed, inRowOne).lightness(), ImageProbe::at(hovered, inRowOne).lightness() + 5);
    mouse(QEvent::MouseButtonRelease, centre("0"));
    EXPECT_EQ(view->pressedKey(), std::nullopt);
}

TEST_F(MenuView, ATapIsAReleaseWithinFortyAcrossAndThirtyUpOrDown)
{
    struct Case {
        QPointF travel;
        bool tap;
    };
    const Case cases[] = {
        {{39, 29}, true}, {{-39, -29}, true}, {{40, 0}, false}, {{-40, 0}, false}, {{0, 30}, false}, {{0, -30}, false},
    };
    for (const Case& c : cases) {
        int ran = 0;
        items = {toggle("Row", false, [&] { ++ran; }), action("Other")};
        make();
        drag(centre("0"), centre("0") + c.travel);
        EXPECT_EQ(ran, c.tap ? 1 : 0) << c.travel.x() << "," << c.travel.y();
        EXPECT_EQ(view->pressedKey(), std::nullopt);
    }

    // Only the end point counts, not the path.
    int ran = 0;
    items = {toggle("Row", false, [&] { ++ran; })};
    make();
    mouse(QEvent::MouseButtonPress, centre("0"), Qt::LeftButton);
    mouse(QEvent::MouseMove, centre("0") + QPointF(200, 200), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre("0") + QPointF(5, 5));
    EXPECT_EQ(ran, 1);
}

TEST_F(MenuView, AnActionRunsThenDismissesAndAToggleStaysOpen)
{
    items = {action("Act", [this] { calls.push_back("action"); }),
             toggle("Tog", false, [this] { calls.push_back("toggle"); }), Item(Item::Separator{}),
             Item(Item::Info{"Dim"})};
    make();
    tap("1");
    EXPECT_EQ(calls, (std::vector<QString>{"toggle"}));
    tap("0");
    EXPECT_EQ(calls, (std::vector<QString>{"toggle", "action", "dismiss"}));
    tap("2");
    tap("3");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MenuView, SubmenusOpenInlineOneAtATimeAndTheSizeFollows)
{
    items = {submenu("A", {action("A1"), action("A2")}), submenu("Empty", {}), action("After")};
    make();
    const double closedHeight = view->measuredSize().height();
    const QImage closedLook = ImageProbe::render(*view);

    tap("0");
    EXPECT_EQ(view->expandedKey(), QStringLiteral("0"));
    ASSERT_TRUE(view->rowRect("0/1"));
    EXPECT_GT(view->rowRect("0/0")->left(), view->rowRect("0")->left()); // indented
    EXPECT_GT(view->rowRect("1")->top(), view->rowRect("0/1")->bottom());
    EXPECT_GT(sizes.back().height(), closedHeight);
    EXPECT_EQ(sizes.back().width(), 300);

    tap("1"); // the other one opens, the first closes
    EXPECT_EQ(view->expandedKey(), QStringLiteral("1"));
    EXPECT_FALSE(view->rowRect("0/0"));
    EXPECT_DOUBLE_EQ(sizes.back().height(), closedHeight);
    // Nothing below it, but its chevron turned down.
    const QImage emptyOpen = ImageProbe::render(*view);
    const QRectF row = *view->rowRect("1");
    const QRect chevron(int((row.right() - 24) * 2), int(row.top() * 2), 40, int(row.height() * 2));
    EXPECT_GT(ImageProbe::meanDifference(emptyOpen.copy(chevron), closedLook.copy(chevron)), 1.0);

    tap("1");
    EXPECT_EQ(view->expandedKey(), std::nullopt);
}

TEST_F(MenuView, AHeaderWithoutASubtitleIsOneLineHigh)
{
    items = {Item(Item::Header{"Song", std::nullopt}), Item(Item::Header{"Song", QString()}),
             Item(Item::Header{"Song", QStringLiteral("Band")})};
    make();
    EXPECT_DOUBLE_EQ(view->rowRect("0")->height(), view->rowRect("1")->height());
    EXPECT_GT(view->rowRect("2")->height(), view->rowRect("0")->height() + 10);
}

// The panel

struct MenuPanel : ::testing::Test {
    TestContext test;
    std::vector<Item> items{action("One"), action("Two")};
    std::unique_ptr<OrvellaMenuPanel> panel;
    int closed = 0;
    int provided = 0;

    // The account the view observes has read the keyring before the panel
    // opens, as in the program, so its answer is not one of the counted builds.
    void SetUp() override
    {
        SpotifyAuthManager::shared();
        TestContext::flushMainQueue();
    }

    void make(QRect anchor = QRect(600, 0, 185, 28))
    {
        panel = std::make_unique<OrvellaMenuPanel>(
            [this] {
                ++provided;
                return items;
            },
            anchor);
        panel->onClose = [this] { ++closed; };
    }
    void open()
    {
        panel->present();
        test.advance(OrvellaMenuPanel::kOpenDuration + 0.05);
        ASSERT_FALSE(panel->isEntering());
    }
};

TEST_F(MenuPanel, HangsBelowTheItemByItsRightEdgeButNotLeftOfEight)
{
    make();
    const QSize menu = panel->view()->size();
    EXPECT_EQ(panel->window()->geometry(), QRect(785 - 300, 34, 300, menu.height()));
    EXPECT_FALSE(panel->window()->isVisible());

    make(QRect(0, 0, 100, 28));
    EXPECT_EQ(panel->window()->geometry().left(), 8);
}

TEST_F(MenuPanel, UnrollsFromItsTopEdgeAndFollowsTheMenuOnlyOnceOpen)
{
    make();
    const QRect fitted = panel->window()->geometry();
    panel->present();
    EXPECT_TRUE(panel->isEntering());
    EXPECT_TRUE(panel->window()->isVisible());
    test.advance(0.1);
    const QRect midway = panel->window()->geometry();
    EXPECT_EQ(midway.top(), fitted.top());
    EXPECT_LT(midway.height(), fitted.height());

    // A report during the opening is dropped, not replayed.
    items.push_back(action("Three"));
    panel->view()->refresh();
    test.advance(OrvellaMenuPanel::kOpenDuration);
    EXPECT_FALSE(panel->isEntering());
    EXPECT_EQ(panel->window()->geometry(), fitted);
    EXPECT_DOUBLE_EQ(panel->window()->windowOpacity(), 1.0);

    // Later reports grow it downward from the same top and right edges.
    items.push_back(action("Four"));
    panel->view()->refresh();
    const QRect grown = panel->window()->geometry();
    EXPECT_EQ(grown.top(), fitted.top());
    EXPECT_EQ(grown.right(), fitted.right());
    EXPECT_GT(grown.height(), fitted.height());
}

TEST_F(MenuPanel, ClosingRollsUpOnceAndTellsTheOwnerAfterwards)
{
    make();
    open();
    panel->close();
    panel->close();
    EXPECT_TRUE(panel->isClosing());
    EXPECT_EQ(closed, 0);
    test.advance(0.12);
    EXPECT_LT(panel->window()->windowOpacity(), 1.0);
    test.advance(0.2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->onClose);
    EXPECT_FALSE(panel->window()->isVisible());
    panel->close();
    test.advance(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(MenuPanel, TheOwnerMayReleaseThePanelInsideOnCloseOnTheRealTick)
{
    make();
    open();
    panel->onClose = [this] {
        ++closed;
        panel.reset();
    };
    panel->close();
    test.advance(OrvellaMenuPanel::kCloseDuration + 0.05);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());

    // Also when it is closed while still opening.
    make();
    panel->onClose = [this] { panel.reset(); };
    panel->present();
    test.advance(0.1);
    panel->close();
    test.advance(OrvellaMenuPanel::kCloseDuration + 0.05);
    EXPECT_FALSE(panel);
}

TEST_F(MenuPanel, AnActionRowClosesThePanel)
{
    bool ran = false;
    items = {action("Act", [&] { ran = true; })};
    make();
    open();
    const QPoint at = panel->view()->rowRect("0")->center().toPoint();
    QTest::mouseClick(panel->view(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(panel->isClosing());
}

// Counts what reaches another window of the application.
struct Bystander : QWidget {
    int presses = 0;
    int keys = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(MenuPanel, OpeningAndClosingPaintTheRowsAsBuiltWithoutAskingAgain)
{
    make();
    EXPECT_EQ(provided, 1);
    PaintCounter counter;
    panel->view()->installEventFilter(&counter);
    panel->present();
    for (int frame = 0; frame < 30; ++frame)
        test.advance(1.0 / 60);
    ASSERT_FALSE(panel->isEntering());
    EXPECT_GT(counter.paints, 3); // it really drew while unrolling
    EXPECT_EQ(provided, 1);

    // A hover is one build.
    const QPointF at = panel->view()->rowRect("1")->center();
    QMouseEvent move(QEvent::MouseMove, at, panel->view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel->view(), &move);
    test.advance(0.05);
    EXPECT_EQ(provided, 2);

    const int paintsBefore = counter.paints;
    panel->close();
    for (int frame = 0; frame < 20; ++frame)
        test.advance(1.0 / 60);
    EXPECT_EQ(closed, 1);
    EXPECT_GT(counter.paints, paintsBefore);
    EXPECT_EQ(provided, 2);
}

TEST_F(MenuPanel, EscapeAndOutsideClicksCountFromTheFirstFrameOfTheOpening)
{
    Bystander other;
    other.setGeometry(0, 300, 100, 100);
    other.show();
    struct Case {
        const char* what;
        std::function<void(MenuPanel&)> act;
    };
    const Case cases[] = {
        {"Escape", [&](MenuPanel&) { QTest::keyClick(other.windowHandle(), Qt::Key_Escape); }},
        {"a click in this program",
         [&](MenuPanel&) { QTest::mouseClick(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }},
        {"a click elsewhere on the desktop", [](MenuPanel& f) { f.test.pointerWatch().press(QPoint(1000, 700)); }},
        {"the program losing the active window",
         // What the platform announces when another program takes the focus.
         [](MenuPanel&) { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); }},
    };
    for (const Case& c : cases) {
        closed = 0;
        make();
        panel->present();
        test.advance(0.05);
        ASSERT_TRUE(panel->isEntering()) << c.what;
        c.act(*this);
        EXPECT_TRUE(panel->isClosing()) << c.what;
        test.advance(OrvellaMenuPanel::kCloseDuration + 0.05);
        EXPECT_EQ(closed, 1) << c.what;
    }
}

TEST_F(MenuPanel, ThePointerWatchClosesItOnPressesOutsideWhileOpenOnly)
{
    FakeGlobalPointerWatch& watch = test.pointerWatch();
    Bystander ours;
    ours.setGeometry(0, 300, 100, 100);
    ours.show();
    make();
    EXPECT_FALSE(watch.isWatching()); // nothing watched before it shows
    open();
    ASSERT_TRUE(watch.isWatching());
    const QRect frame = panel->frame();

    struct Case {
        const char* what;
        QPoint at;
        Qt::MouseButton button;
    };
    // None of these closes it: inside, buttons that are not clicks, and a
    // press on one of this program's windows, which its own filter handles.
    const Case stays[] = {
        {"inside", frame.center(), Qt::LeftButton},
        {"inside, right", frame.topLeft() + QPoint(2, 2), Qt::RightButton},
        {"middle button outside", QPoint(1000, 700), Qt::MiddleButton},
        {"back button outside", QPoint(1000, 700), Qt::BackButton},
        {"our own window", QPoint(50, 350), Qt::LeftButton},
    };
    for (const Case& c : stays) {
        watch.press(c.at, c.button);
        EXPECT_FALSE(panel->isClosing()) << c.what;
    }
    watch.press(QPoint(1000, 700), Qt::RightButton);
    EXPECT_TRUE(panel->isClosing());
    EXPECT_FALSE(watch.isWatching()); // let go as the close starts
    test.advance(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(MenuPanel, WithACompositorTheShadowGetsAMarginThatTakesNoClicksWithoutOneTheShapeIsTheOutline)
{
    FakePanelWindowHints& hints = test.panelHints();
    make();
    open();
    ASSERT_EQ(hints.applied.size(), 1u);
    EXPECT_EQ(hints.applied[0], panel->window()->windowHandle());
    const QRect frame = panel->frame();
    EXPECT_EQ(panel->window()->geometry(), frame);
    // No compositor: the window is the menu, cut to its rounded outline.
    ASSERT_TRUE(hints.visible);
    EXPECT_FALSE(hints.input);
    EXPECT_TRUE(hints.visible->contains(QPoint(frame.width() / 2, frame.height() / 2)));
    EXPECT_TRUE(hints.visible->contains(QPoint(frame.width() / 2, 0)));
    EXPECT_FALSE(hints.visible->contains(QPoint(0, 0)));
    EXPECT_FALSE(hints.visible->contains(QPoint(frame.width() - 1, frame.height() - 1)));

    // A compositor starts while it is open: the menu stays put, the window
    // grows by the margin, and only the menu takes the pointer.
    hints.setCompositing(true);
    const int m = OrvellaMenuPanel::kShadowMargin;
    EXPECT_EQ(panel->shadowMargin(), m);
    EXPECT_EQ(panel->frame(), frame);
    EXPECT_EQ(panel->window()->geometry(), frame.adjusted(-m, -m, m, m));
    EXPECT_EQ(panel->view()->mapToGlobal(QPoint(0, 0)), frame.topLeft());
    EXPECT_FALSE(hints.visible);
    ASSERT_TRUE(hints.input);
    EXPECT_TRUE(hints.input->contains(QPoint(m + frame.width() / 2, m + frame.height() / 2)));
    EXPECT_FALSE(hints.input->contains(QPoint(m / 2, m + frame.height() / 2)));
    EXPECT_FALSE(hints.input->contains(QPoint(m + frame.width() / 2, m + frame.height() + 2)));
    // The shadow is in the margin below the menu, not at the window's corner.
    const QImage look = panel->window()->grab().toImage();
    const double ratio = look.devicePixelRatio();
    const auto alphaAt = [&](QPoint p) { return look.pixelColor(int(p.x() * ratio), int(p.y() * ratio)).alpha(); };
    EXPECT_GT(alphaAt(QPoint(m + frame.width() / 2, m + frame.height() + 4)), 40);
    EXPECT_LT(alphaAt(QPoint(1, 1)), 5);

    // And it goes again with the compositor.
    hints.setCompositing(false);
    EXPECT_EQ(panel->window()->geometry(), frame);
    EXPECT_TRUE(hints.visible);

    panel->close();
    EXPECT_FALSE(hints.isWatched());
}

TEST_F(MenuPanel, AClickOutsideClosesItALeftOneIsSwallowedARightOneGoesOn)
{
    Bystander other;
    other.setGeometry(0, 300, 100, 100);
    other.show();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        make();
        open();
        const int before = other.presses;
        QTest::mousePress(other.windowHandle(), button, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseRelease(other.windowHandle(), button, Qt::NoModifier, QPoint(10, 10));
        EXPECT_TRUE(panel->isClosing());
        EXPECT_EQ(other.presses - before, button == Qt::LeftButton ? 0 : 1);
    }
}

TEST_F(MenuPanel, EscapeClosesAndIsConsumedOtherKeysPass)
{
    Bystander other;
    other.show();
    make();
    open();
    QTest::keyClick(other.windowHandle(), Qt::Key_A);
    EXPECT_FALSE(panel->isClosing());
    EXPECT_EQ(other.keys, 1);
    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(panel->isClosing());
    EXPECT_EQ(other.keys, 1);
}

} // namespace
