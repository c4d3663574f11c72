#include "library/UpdaterManager.h"

#include "platform/Updater.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Updates : ::testing::Test {
    TestContext test;
    FakeUpdater& updater() { return test.updater(); }
};

TEST_F(Updates, CreatingTheManagerStartsTheUpdaterAndOneBackgroundCheckTwoSecondsLater)
{
    UpdaterManager::shared();
    EXPECT_EQ(updater().starts, 1);
    test.advance(1.9);
    EXPECT_EQ(updater().backgroundChecks, 0);
    test.advance(0.1);
    EXPECT_EQ(updater().backgroundChecks, 1);

    UpdaterManager::shared();
    test.advance(3600);
    EXPECT_EQ(updater().starts, 1);
    EXPECT_EQ(updater().backgroundChecks, 1);
    EXPECT_TRUE(updater().userCheckSenders.isEmpty());
}

TEST_F(Updates, AUserCheckPassesItsSenderOnAlsoWhenThereIsNone)
{
    QObject button;
    UpdaterManager::shared().checkForUpdates();
    UpdaterManager::shared().checkForUpdates(&button);
    EXPECT_EQ(updater().userCheckSenders, (QList<QObject*>{nullptr, &button}));
}

TEST_F(Updates, AManagerGoneBeforeTheDelayChecksNothing)
{
    {
        UpdaterManager manager;
    }
    test.advance(5);
    EXPECT_EQ(updater().starts, 1);
    EXPECT_EQ(updater().backgroundChecks, 0);
}

// There is no update component here: a user's check is answered with a
// message saying how this build is updated, never with silence.
TEST_F(Updates, TheStandInAnswersAUserCheckWithOneMessage)
{
    auto visibleMessages = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                ++count;
        return count;
    };
    StandinUpdater standin;
    standin.startUpdater();
    standin.checkForUpdatesInBackground();
    EXPECT_EQ(visibleMessages(), 0) << "background checks stay quiet";

    QWidget settings;
    standin.checkForUpdates(&settings);
    ASSERT_NE(standin.message(), nullptr);
    EXPECT_TRUE(standin.message()->isVisible());
    EXPECT_EQ(standin.message()->text(), StandinUpdater::kMessage);
    EXPECT_TRUE(standin.message()->text().contains(QStringLiteral("packages")));
    EXPECT_EQ(standin.message()->parentWidget(), &settings);

    QMessageBox* first = standin.message();
    standin.checkForUpdates(nullptr);
    EXPECT_EQ(standin.message(), first) << "the open message comes forward, no second one";

    first->button(QMessageBox::Ok)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(standin.message(), nullptr);
    standin.checkForUpdates(nullptr);
    EXPECT_TRUE(standin.message() && standin.message()->isVisible()) << "a later check asks again";
}

} // namespace
