#include "library/UpdaterManager.h"

#include "support/TestContext.h"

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

} // namespace
