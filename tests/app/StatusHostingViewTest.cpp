#include "app/StatusHostingView.h"
#include "support/FakeStatusBar.h"
#include "support/TestContext.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the pill: counts what reaches it.
class Content : public QWidget {
public:
    int presses = 0;
    int moves = 0;
    int releases = 0;
    int leaves = 0;

protected:
    void leaveEvent(QEvent*) override { ++leaves; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

struct Hosting : ::testing::Test {
    TestContext test;
    Content* content = new Content;
    Content* inner = new Content;
    std::unique_ptr<StatusHostingView> host;
    StatusItem* item = nullptr;

    void SetUp() override
    {
        inner->setParent(content);
        inner->setGeometry(100, 0, 40, 28);
        host = std::make_unique<StatusHostingView>(content);
        host->resize(185, 28);
        item = test.statusBar().addItem(QStringLiteral("OrvellaPlayer"));
        item->setOffset(50);
        host->setStatusItem(item);
    }

    void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(target, &event);
    }
};

} // namespace

TEST_F(Hosting, PlainPressesMovesAndReleasesReachThePill)
{
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(20, 10));
    send(content, QEvent::MouseMove, QPointF(30, 10), Qt::NoButton, Qt::NoButton);
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(content->presses, 1);
    EXPECT_EQ(content->releases, 1);
    EXPECT_EQ(content->moves, 1);
    EXPECT_EQ(inner->presses, 1);
    EXPECT_EQ(item->offset(), 50);
}

TEST_F(Hosting, RightClickGoesToTheHandlerThenTheProviderThenNowhere)
{
    int handled = 0;
    int provided = 0;
    host->setRightClickHandler([&](QMouseEvent& event) {
        ++handled;
        EXPECT_EQ(event.button(), Qt::RightButton);
    });
    host->setContextMenuProvider([&] {
        ++provided;
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Quit Orvella"));
        return menu;
    });
    QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(provided, 0);
    EXPECT_EQ(inner->presses + inner->releases + content->presses + content->releases, 0);
    // A handler that pops nothing up leaves the pill its pointer.
    EXPECT_EQ(content->leaves, 0);

    host->setRightClickHandler({});
    QTest::mouseClick(content, Qt::RightButton, {}, QPoint(20, 5));
    EXPECT_EQ(provided, 1);
    ASSERT_NE(host->openMenu(), nullptr);
    EXPECT_TRUE(host->openMenu()->isVisible());
    // The menu took the pointer: the pill lets go of its hover look.
    EXPECT_EQ(content->leaves, 1);
    host->openMenu()->hide();
    TestContext::flushMainQueue();
    EXPECT_EQ(host->openMenu(), nullptr); // disposed of once closed

    host->setContextMenuProvider({});
    QTest::mouseClick(content, Qt::RightButton, {}, QPoint(20, 5));
    EXPECT_EQ(host->openMenu(), nullptr);
    EXPECT_EQ(content->presses + content->releases, 0);
}

TEST_F(Hosting, SuperDragMovesTheItemInsteadOfReachingThePillAndStoresThePlaceOnceAtTheEnd)
{
    QList<double>& stored = test.statusBar().item()->storedOffsets;
    stored.clear();
    send(inner, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier);
    EXPECT_TRUE(host->isDraggingItem());
    // 30 px to the left: 30 px farther from the right edge.
    send(inner, QEvent::MouseMove, QPointF(-20, 10), Qt::NoButton, Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(item->offset(), 80);
    // Past the right edge the offset stops at 0.
    send(inner, QEvent::MouseMove, QPointF(200, 10), Qt::NoButton, Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(item->offset(), 0);
    for (int x = 199; x >= 0; --x)
        send(inner, QEvent::MouseMove, QPointF(x, 10), Qt::NoButton, Qt::LeftButton, Qt::MetaModifier);
    EXPECT_TRUE(stored.isEmpty()) << "nothing is stored while the item moves";
    send(inner, QEvent::MouseButtonRelease, QPointF(0, 10), Qt::LeftButton, Qt::NoButton, Qt::MetaModifier);
    EXPECT_FALSE(host->isDraggingItem());
    EXPECT_EQ(item->offset(), 60);
    EXPECT_EQ(stored, QList<double>{60});
    EXPECT_EQ(inner->presses + inner->moves + inner->releases, 0);
    EXPECT_EQ(content->presses + content->moves + content->releases, 0);
}

TEST_F(Hosting, ADragThatEndsWhereItStartedStoresNothing)
{
    QList<double>& stored = test.statusBar().item()->storedOffsets;
    stored.clear();
    send(inner, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier);
    send(inner, QEvent::MouseMove, QPointF(-40, 10), Qt::NoButton, Qt::LeftButton, Qt::MetaModifier);
    send(inner, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::MetaModifier);
    EXPECT_EQ(item->offset(), 50); // back in its place
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(Hosting, SuperClickOutsideABarDoesNothing)
{
    host->setStatusItem(nullptr);
    send(content, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(content->presses, 0);
    EXPECT_FALSE(host->isDraggingItem());
}
