#include "platform/UserDefaults.h"
#include "support/TestContext.h"
#include "windows/OnboardingWindowController.h"
#include "windows/SettingsWindowController.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct WindowControllers : ::testing::Test {
    TestContext test;
};

TEST_F(WindowControllers, TheWalkthroughOpensUntilItIsCompleted)
{
    test.context().defaults().setString(OnboardingWindowController::kCompleteKey, QStringLiteral("yes"));
    OnboardingWindowController::showIfNeeded(); // not a Boolean: counts as not completed
    ASSERT_NE(OnboardingWindowController::current(), nullptr);
    QWidget* window = OnboardingWindowController::current()->window();
    EXPECT_TRUE(window->isVisible());

    window->close();
    OnboardingWindowController::show();
    EXPECT_EQ(OnboardingWindowController::current()->window(), window) << "one live controller";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowControllers, ACompletedWalkthroughStaysClosed)
{
    test.context().defaults().setBool(OnboardingWindowController::kCompleteKey, true);
    OnboardingWindowController::showIfNeeded();
    EXPECT_EQ(OnboardingWindowController::current(), nullptr);
}

TEST_F(WindowControllers, SettingsAreMadeOnFirstUseAndKept)
{
    SettingsWindowController& settings = SettingsWindowController::shared();
    EXPECT_EQ(settings.window(), nullptr);
    settings.show();
    QWidget* window = settings.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->close();
    settings.show();
    EXPECT_EQ(settings.window(), window);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
