#include "panels/WidgetWindow.h"
#include "design/AnimationDriver.h"
#include "nowplaying/NowPlayingService.h"
#include "panels/WidgetManager.h"
#include "panels/WidgetView.h"
#include "platform/UserDefaults.h"
#include "support/FakeWidgetWindowHints.h"
#include "support/TestContext.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <limits>

static void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QVariantMap frameMap(QVariant x, QVariant y, QVariant w, QVariant h)
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("w"), w}, {QStringLiteral("h"), h}};
}

TEST(WidgetFrame, OpensAtTheStoredFrameOnlyWhenItIsUsableAndOnAScreen)
{
    const QRectF visible(0, 0, 1440, 875);
    const QList<QRectF> oneScreen{QRectF(0, 0, 1440, 900)};
    const QRectF fallback(1120, 695, 300, 140);
    QVariantMap withoutH = frameMap(100, 100, 300, 140);
    withoutH.remove(QStringLiteral("h"));
    struct Case {
        const char* what;
        QVariant stored;
        QRectF expected;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), fallback},
        {"a text", QVariant(QStringLiteral("100,100,300,140")), fallback},
        {"a number", QVariant(42.0), fallback},
        {"a list", QVariant(QVariantList{100, 100, 300, 140}), fallback},
        {"an empty dictionary", QVariant(QVariantMap()), fallback},
        {"no h", QVariant(withoutH), fallback},
        {"texts", QVariant(frameMap("100", "100", "300", "140")), fallback},
        {"Booleans", QVariant(frameMap(true, true, true, true)), fallback},
        {"one Boolean", QVariant(frameMap(100.0, 100.0, 300.0, true)), fallback},
        {"NaN", QVariant(frameMap(kNaN, 100.0, 300.0, 140.0)), fallback},
        {"infinity", QVariant(frameMap(100.0, 100.0, kInf, 140.0)), fallback},
        {"zero width", QVariant(frameMap(100.0, 100.0, 0.0, 140.0)), fallback},
        {"negative height", QVariant(frameMap(100.0, 100.0, 300.0, -140.0)), fallback},
        {"off every screen", QVariant(frameMap(5000.0, 5000.0, 300.0, 140.0)), fallback},
        {"only touching the right edge", QVariant(frameMap(1440.0, 100.0, 300.0, 140.0)), fallback},
        {"half beyond the right edge", QVariant(frameMap(1300.0, 400.0, 300.0, 140.0)), QRectF(1300, 400, 300, 140)},
        {"whole numbers", QVariant(frameMap(qlonglong(100), qlonglong(200), qlonglong(300), qlonglong(140))),
         QRectF(100, 200, 300, 140)},
        {"an enormous size, clamped", QVariant(frameMap(100.0, 100.0, 1e12, 1e300)), QRectF(100, 100, 520, 320)},
        {"a tiny size, grown", QVariant(frameMap(100.0, 100.0, 10.0, 1.0)), QRectF(100, 100, 240, 60)},
        // Reaching the screen only at the size it cannot have.
        {"on a screen only before clamping", QVariant(frameMap(-1e6, 100.0, 2e6, 140.0)), fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidgetWindow::initialFrame(c.stored, visible, oneScreen), c.expected) << c.what;

    // Another screen counts as much as the first; without a screen the corner fall-back.
    const QList<QRectF> twoScreens{QRectF(0, 0, 1440, 900), QRectF(1440, -180, 1920, 1080)};
    EXPECT_EQ(WidgetWindow::initialFrame(frameMap(2000.0, 300.0, 300.0, 140.0), visible, twoScreens),
              QRectF(2000, 300, 300, 140));
    EXPECT_EQ(WidgetWindow::initialFrame(QVariant(), std::nullopt, {}), QRectF(100, 100, 300, 140));
    EXPECT_EQ(WidgetWindow::initialFrame(frameMap(100.0, 100.0, 300.0, 140.0), std::nullopt, {}),
              QRectF(100, 100, 300, 140))
        << "touches no screen";
}

TEST(WidgetFrame, StoredCoordinatesGrowUpFromThePrimaryScreensBottomLeft)
{
    const QRect primary(0, 0, 1440, 900);
    EXPECT_EQ(WidgetWindow::toDesktop(QRectF(1120, 695, 300, 140), primary), QRect(1120, 65, 300, 140));
    EXPECT_EQ(WidgetWindow::fromDesktop(QRect(1120, 65, 300, 140), primary), QRectF(1120, 695, 300, 140));
    // A primary screen that does not start at the desktop's origin.
    const QRect shifted(200, 100, 800, 600);
    EXPECT_EQ(WidgetWindow::toDesktop(QRectF(0, 0, 300, 140), shifted), QRect(200, 560, 300, 140));
    const QRect placed(357, 211, 260, 90);
    EXPECT_EQ(WidgetWindow::toDesktop(WidgetWindow::fromDesktop(placed, shifted), shifted), placed);
}

// The real window on the offscreen platform, made by the widget owner, with
// the desktop hints recorded. Without a window manager it moves and resizes
// itself, through the same paths.
struct WidgetWindowFixture : ::testing::Test {
    TestContext test;
    NowPlayingService service;
    FakeWidgetWindowHints* hints = nullptr;

    void SetUp() override
    {
        auto fake = std::make_unique<FakeWidgetWindowHints>();
        hints = fake.get();
        test.context().platform().widgetWindowHints = std::move(fake);
        TestContext::flushMainQueue();
    }
    void TearDown() override
    {
        WidgetManager::shared().disable();
        TestContext::flushMainQueue();
    }

    UserDefaults& defaults() { return test.context().defaults(); }

    WidgetWindow& show()
    {
        WidgetManager& widget = WidgetManager::shared();
        widget.setService(&service);
        widget.setEnabled(true);
        TestContext::flushMainQueue();
        auto* window = dynamic_cast<WidgetWindow*>(widget.window());
        EXPECT_NE(window, nullptr);
        return *window;
    }
    static QWidget& surface(WidgetWindow& window) { return *window.widget(); }

    // Frame writes: each one announces the key once.
    int frameWrites(const QSignalSpy& spy) const
    {
        int count = 0;
        for (const QList<QVariant>& args : spy)
            count += args.at(0).toString() == WidgetManager::keyFrame ? 1 : 0;
        return count;
    }

    // Pointer events as the window system sends them: `from` in the window,
    // then steps on the desktop while the window may move under the pointer.
    void drag(QWidget& target, QPoint from, QPoint by)
    {
        QTest::mouseMove(target.windowHandle(), from);
        QTest::mousePress(target.windowHandle(), Qt::LeftButton, {}, from);
        const QPoint start = target.mapToGlobal(from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(target.windowHandle(), start + by * step / 4 - target.pos());
        pointer_ = start + by;
    }
    void release(QWidget& target)
    {
        QTest::mouseRelease(target.windowHandle(), Qt::LeftButton, {}, pointer_ - target.pos());
    }
    QPoint pointer_;

    // The offscreen screen's default frame, in the stored convention.
    static QRectF defaultFrame() { return WidgetManager::defaultFrame(*WidgetManager::mainScreenVisibleFrame()); }
};

TEST_F(WidgetWindowFixture, AnUnusableStoredFrameOpensTheDefaultAndTouchesNoSetting)
{
    for (const QVariant& bad : {QVariant(QStringLiteral("nonsense")), QVariant(frameMap("1", "2", "300", "140")),
                                QVariant(frameMap(9000.0, 9000.0, 300.0, 140.0))}) {
        defaults().setValue(WidgetManager::keyFrame, bad);
        defaults().setString(QStringLiteral("some.other.setting"), QStringLiteral("kept"));
        QSignalSpy writes(&defaults(), &UserDefaults::changed);
        WidgetWindow& window = show();
        EXPECT_EQ(window.frame(), defaultFrame()) << bad.toString().toStdString();
        EXPECT_EQ(frameWrites(writes), 0);
        test.advance(1);
        EXPECT_EQ(frameWrites(writes), 0) << "opening is not a move";
        EXPECT_EQ(defaults().string(QStringLiteral("some.other.setting")), QStringLiteral("kept"));
        WidgetManager::shared().disable();
    }
}

TEST_F(WidgetWindowFixture, NeverTakesTheKeyboardAndChangesItsLevelInPlace)
{
    WidgetWindow& window = show();
    QWidget& top = surface(window);
    EXPECT_TRUE(top.isVisible());
    EXPECT_TRUE(top.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(top.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(top.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(top.minimumSize(), QSize(240, 60));
    EXPECT_EQ(top.maximumSize(), QSize(520, 320));
    ASSERT_EQ(hints->applied.size(), 1);
    QWindow* handle = top.windowHandle();
    EXPECT_EQ(hints->applied[0], handle);
    EXPECT_EQ(hints->above, true);

    WidgetManager::shared().setAlwaysOnTop(false);
    EXPECT_EQ(hints->above, false);
    WidgetManager::shared().setAlwaysOnTop(true);
    EXPECT_EQ(hints->above, true);
    EXPECT_EQ(top.windowHandle(), handle) << "the same window, never made again";
    EXPECT_EQ(hints->applied.size(), 1);
}

TEST_F(WidgetWindowFixture, DraggingTheBackgroundStoresTheFrameOnceWhenTheMoveEnds)
{
    WidgetWindow& window = show();
    QWidget& top = surface(window);
    const QRectF before = window.frame();
    QSignalSpy writes(&defaults(), &UserDefaults::changed);

    // By the artwork: the background of the widget.
    drag(top, QPoint(36, 36), QPoint(-80, 60));
    EXPECT_EQ(window.frame(), before.translated(-80, -60)) << "y grows upward in the stored frame";
    test.advance(2);
    EXPECT_EQ(frameWrites(writes), 0) << "not while the button is held";
    release(top);
    EXPECT_EQ(frameWrites(writes), 0);
    test.advance(WidgetWindow::kFrameSettle);
    EXPECT_EQ(frameWrites(writes), 1);
    const QRectF moved = before.translated(-80, -60);
    EXPECT_EQ(defaults().dictionary(WidgetManager::keyFrame),
              frameMap(moved.x(), moved.y(), moved.width(), moved.height()));

    // A window manager's move holds the pointer where the window cannot see it.
    hints->buttonDown = true;
    top.move(top.pos() + QPoint(10, 0));
    test.advance(3);
    EXPECT_EQ(frameWrites(writes), 1);
    hints->buttonDown = false;
    test.advance(WidgetWindow::kFrameSettle);
    EXPECT_EQ(frameWrites(writes), 2);

    // Shown again, it opens where it was left.
    WidgetManager::shared().disable();
    WidgetWindow& again = show();
    EXPECT_EQ(again.frame(), moved.translated(10, 0));
}

TEST_F(WidgetWindowFixture, EdgesResizeWithinTheLimitsAndStoreOnce)
{
    WidgetWindow& window = show();
    QWidget& top = surface(window);
    const QRect start = top.geometry();
    QSignalSpy writes(&defaults(), &UserDefaults::changed);

    drag(top, QPoint(start.width() - 2, start.height() - 2), QPoint(1000, 1000));
    EXPECT_EQ(top.size(), QSize(520, 320));
    EXPECT_EQ(top.pos(), start.topLeft());
    release(top);
    test.advance(WidgetWindow::kFrameSettle);
    EXPECT_EQ(frameWrites(writes), 1);
    EXPECT_EQ(defaults().dictionary(WidgetManager::keyFrame)->value(QStringLiteral("w")).toDouble(), 520);

    // The left edge pulled far right stops at the smallest width, the right edge staying put.
    const QRect wide = top.geometry();
    drag(top, QPoint(2, 100), QPoint(1000, 0));
    EXPECT_EQ(top.width(), 240);
    EXPECT_EQ(top.geometry().right(), wide.right());
    release(top);
    // The top edge pulled far down stops at the smallest height.
    drag(top, QPoint(100, 1), QPoint(0, 1000));
    EXPECT_EQ(top.height(), 60);
    release(top);
    test.advance(WidgetWindow::kFrameSettle);
    EXPECT_EQ(frameWrites(writes), 2) << "two resizes in one settle time are one write";
}

TEST_F(WidgetWindowFixture, APressOnAControlOrWithTheGateShutNeverMovesTheWindow)
{
    WidgetWindow& window = show();
    QWidget& top = surface(window);
    const QRect start = top.geometry();
    const WidgetView::Layout layout = window.view()->currentLayout();
    ASSERT_TRUE(layout.play);

    // The play disc and the close button take their presses.
    for (const QPointF at : {layout.play->center(), layout.close.center()}) {
        drag(top, at.toPoint(), QPoint(60, 40));
        EXPECT_EQ(top.geometry(), start);
        release(top);
    }
    TestContext::flushMainQueue();
    EXPECT_TRUE(WidgetManager::shared().isEnabled()) << "released away from the close button";

    // The gate shut by the owner: followed a turn later.
    QTest::mouseMove(top.windowHandle(), QPoint(36, 36));
    TestContext::flushMainQueue();
    WidgetManager::shared().setAllowWindowDrag(false);
    EXPECT_TRUE(window.isMovableByBackground());
    TestContext::flushMainQueue();
    EXPECT_FALSE(window.isMovableByBackground());
    drag(top, QPoint(36, 36), QPoint(60, 40));
    EXPECT_EQ(top.geometry(), start);
    release(top);
    WidgetManager::shared().setAllowWindowDrag(true);
    TestContext::flushMainQueue();
    EXPECT_TRUE(window.isMovableByBackground());
}

TEST_F(WidgetWindowFixture, ResetPositionAnimatesToTheDefaultPlaceAndStoresIt)
{
    defaults().setDictionary(WidgetManager::keyFrame, frameMap(20.0, 30.0, 400.0, 200.0));
    WidgetWindow& window = show();
    ASSERT_EQ(window.frame(), QRectF(20, 30, 400, 200));
    QSignalSpy writes(&defaults(), &UserDefaults::changed);

    WidgetManager::shared().resetPosition();
    EXPECT_FALSE(defaults().contains(WidgetManager::keyFrame));
    AnimationDriver::shared().finishAll();
    EXPECT_EQ(window.frame(), defaultFrame());
    test.advance(WidgetWindow::kFrameSettle);
    const QRectF home = defaultFrame();
    EXPECT_EQ(defaults().dictionary(WidgetManager::keyFrame),
              frameMap(home.x(), home.y(), home.width(), home.height()));
    EXPECT_EQ(frameWrites(writes), 2) << "removed, then stored once";
}

TEST_F(WidgetWindowFixture, HiddenRightAfterAMoveTheFrameIsStillKept)
{
    WidgetWindow& window = show();
    QWidget& top = surface(window);
    const QRectF before = window.frame();
    drag(top, QPoint(36, 36), QPoint(30, 0));
    release(top);
    WidgetManager::shared().disable();
    EXPECT_EQ(defaults().dictionary(WidgetManager::keyFrame),
              frameMap(before.x() + 30, before.y(), before.width(), before.height()));
}

} // namespace
