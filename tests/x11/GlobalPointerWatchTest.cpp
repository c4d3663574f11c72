#include "platform/GlobalPointerWatch.h"
#include "support/ServerRequirement.h"
#include "support/WaitFor.h"
#include "support/X11Probe.h"
#include "support/X11Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

struct Press {
    QPoint at;
    Qt::MouseButton button;
};

TEST(GlobalPointerWatchX11, ReportsPressesOfAnotherClientWithTheirPositionOnlyWhileWatched)
{
    ORVELLA_REQUIRE_SERVER(!X11Session::display().isEmpty(), X11Session::failure());
    X11Probe other(X11Session::display());
    ASSERT_TRUE(other.isOpen());
    other.createWindow(QRect(50, 50, 200, 200));
    auto watch = GlobalPointerWatch::createX11(X11Session::display());
    std::vector<Press> presses;
    const GlobalPointerWatch::Token token = watch->start([&](QPoint at, Qt::MouseButton button) {
        presses.push_back({at, button});
    });
    EXPECT_TRUE(watch->isWatching());

    struct Case {
        int xButton;
        Qt::MouseButton expected; // NoButton: not a press
    };
    const Case cases[] = {{1, Qt::LeftButton}, {3, Qt::RightButton}, {2, Qt::MiddleButton},
                          {4, Qt::NoButton},   {5, Qt::NoButton},    {8, Qt::BackButton}};
    int x = 60;
    for (const Case& c : cases) {
        presses.clear();
        // A left click at the same place after it marks the end of what this
        // one brought (the position is read when the press is, so both stay put).
        other.click(QPoint(x, 120), c.xButton);
        other.click(QPoint(x, 120), 1);
        const size_t expected = c.expected == Qt::NoButton ? 1 : 2;
        ASSERT_TRUE(waitFor([&] { return presses.size() >= expected; })) << c.xButton;
        ASSERT_EQ(presses.size(), expected) << c.xButton;
        EXPECT_EQ(presses.front().button, c.expected == Qt::NoButton ? Qt::LeftButton : c.expected) << c.xButton;
        EXPECT_EQ(presses.front().at, QPoint(x, 120)) << c.xButton;
        x += 10;
    }

    // A second watcher gets the same presses; each may stop on its own.
    int second = 0;
    const GlobalPointerWatch::Token other2 = watch->start([&](QPoint, Qt::MouseButton) { ++second; });
    presses.clear();
    other.click(QPoint(200, 200));
    ASSERT_TRUE(waitFor([&] { return second == 1 && presses.size() == 1; }));
    watch->stop(token);
    EXPECT_TRUE(watch->isWatching());
    watch->stop(other2);
    watch->stop(other2);
    EXPECT_FALSE(watch->isWatching());

    // Stopped: nothing more, and a new start watches again.
    const int before = second;
    other.click(QPoint(210, 210));
    int third = 0;
    const GlobalPointerWatch::Token again = watch->start([&](QPoint, Qt::MouseButton) { ++third; });
    other.click(QPoint(220, 220));
    EXPECT_TRUE(waitFor([&] { return third >= 1; }));
    EXPECT_EQ(third, 1);
    EXPECT_EQ(second, before);
    EXPECT_EQ(presses.size(), 1u);
    watch->stop(again);
}

TEST(GlobalPointerWatchX11, WithoutADisplayItNeverFires)
{
    auto watch = GlobalPointerWatch::createX11(QStringLiteral(":9999"));
    int fired = 0;
    const GlobalPointerWatch::Token token = watch->start([&](QPoint, Qt::MouseButton) { ++fired; });
    EXPECT_NE(token, 0u);
    watch->stop(token);
    EXPECT_EQ(fired, 0);
}

} // namespace
