#include "library/LaunchAtLogin.h"

#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Status = LoginItem::Status;

struct LaunchAtLoginTest : ::testing::Test {
    TestContext test;
    FakeLoginItem& item() { return test.loginItem(); }

    // What one assignment writes to standard output.
    std::string outputOfSetting(bool enabled)
    {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        LaunchAtLogin::setEnabled(enabled);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(LaunchAtLoginTest, OnlyAnEnabledItemReadsAsOn)
{
    const std::pair<Status, bool> cases[] = {
        {Status::notRegistered, false},
        {Status::enabled, true},
        {Status::requiresApproval, false},
        {Status::notFound, false},
    };
    for (const auto& [status, expected] : cases) {
        item().currentStatus = status;
        EXPECT_EQ(LaunchAtLogin::isEnabled(), expected) << int(status);
    }
}

TEST_F(LaunchAtLoginTest, TurningOnAndOffRegistersAndUnregistersQuietly)
{
    EXPECT_EQ(outputOfSetting(true), "");
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(outputOfSetting(false), "");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(item().registerCalls, 1);
    EXPECT_EQ(item().unregisterCalls, 1);
}

TEST_F(LaunchAtLoginTest, ARefusalPrintsOneLineAndTheNextReadShowsTheSystemState)
{
    item().failure = QStringLiteral("Permission denied");
    EXPECT_EQ(outputOfSetting(true), "LaunchAtLogin: failed to enable login item \u2013 Permission denied\n");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());

    item().currentStatus = Status::enabled;
    item().failure = QStringLiteral("Read-only file system %1");
    EXPECT_EQ(outputOfSetting(false), "LaunchAtLogin: failed to disable login item \u2013 Read-only file system %1\n");
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
}

} // namespace
