#include "library/AnalyticsManager.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

struct Analytics : ::testing::Test {
    TestContext test;
    UserDefaults& defaults() { return test.context().defaults(); }
};

TEST_F(Analytics, EveryOptOutChangeForgetsTheLastPing)
{
    AnalyticsManager& analytics = AnalyticsManager::shared();
    EXPECT_FALSE(analytics.isOptedOut());
    for (bool optedOut : {true, false}) {
        defaults().setDouble(AnalyticsManager::kLastPingKey, 1.0e9);
        analytics.setOptedOut(optedOut);
        EXPECT_EQ(analytics.isOptedOut(), optedOut);
        EXPECT_EQ(defaults().boolValue(AnalyticsManager::kOptOutKey), optedOut);
        EXPECT_FALSE(defaults().contains(AnalyticsManager::kLastPingKey));
    }
}

TEST_F(Analytics, AStoredFlagOfAnotherTypeIsNotAnOptOut)
{
    defaults().setString(AnalyticsManager::kOptOutKey, QStringLiteral("true"));
    EXPECT_FALSE(AnalyticsManager::shared().isOptedOut());
}

} // namespace
