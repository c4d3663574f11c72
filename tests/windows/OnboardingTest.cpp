#include "audio/AudioBridge.h"
#include "library/AnalyticsManager.h"
#include "design/OrvellaColor.h"
#include "platform/UserDefaults.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"
#include "windows/OnboardingView.h"
#include "windows/OnboardingWindowController.h"
#include "windows/PermissionCard.h"

#include <QAbstractButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kMusic = QStringLiteral("com.apple.Music");

struct Onboarding : ::testing::Test {
    TestContext test;

    PermissionCard* card(OnboardingView& view, const QString& title)
    {
        for (PermissionCard* candidate : view.cards())
            if (candidate->title() == title)
                return candidate;
        ADD_FAILURE() << "no card " << title.toStdString();
        return nullptr;
    }
    void press(PermissionCard* card, const QString& text)
    {
        auto* button = qobject_cast<QAbstractButton*>(card->button(text));
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
        test.advance(0);
    }
};

TEST_F(Onboarding, WindowIsFixedSizeAndGetStartedFinishesIt)
{
    OnboardingWindowController::showIfNeeded();
    OnboardingWindowController* first = OnboardingWindowController::current();
    ASSERT_NE(first, nullptr);
    QWidget* window = first->window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Orvella"));
    EXPECT_EQ(window->size(), QSize(440, 760));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // Closing without finishing records nothing.
    window->close();
    EXPECT_FALSE(test.context().defaults().boolValue(OnboardingWindowController::kCompleteKey).has_value());

    OnboardingWindowController::show();
    ASSERT_EQ(OnboardingWindowController::current(), first);
    qobject_cast<QAbstractButton*>(first->view()->getStartedButton())->click();
    EXPECT_EQ(test.context().defaults().boolValue(OnboardingWindowController::kCompleteKey), true);
    EXPECT_EQ(OnboardingWindowController::current(), nullptr);
    test.advance(0);

    OnboardingWindowController::showIfNeeded();
    EXPECT_EQ(OnboardingWindowController::current(), nullptr);
    OnboardingWindowController::show(); // from the settings window: a fresh screen
    ASSERT_NE(OnboardingWindowController::current(), nullptr);
    EXPECT_TRUE(OnboardingWindowController::current()->window()->isVisible());
}

TEST_F(Onboarding, CardsRevealStaggeredAfterAppearing)
{
    OnboardingView view([] {});
    view.show();
    ASSERT_EQ(view.cards().size(), 6u);
    test.advance(0.04);
    EXPECT_FALSE(view.cardsVisible());
    EXPECT_DOUBLE_EQ(view.cards().front()->revealProgress(), 0.0);
    test.advance(0.02);
    EXPECT_TRUE(view.cardsVisible());
    test.advance(0.04); // a frame or two into the first card's motion
    EXPECT_GT(view.cards().front()->revealProgress(), 0.0);
    EXPECT_DOUBLE_EQ(view.cards().back()->revealProgress(), 0.0) << "the last waits 0.30 s";
    test.advance(0.65); // 0.75 s in: past the last card's end plus a frame
    for (PermissionCard* c : view.cards())
        EXPECT_NEAR(c->revealProgress(), 1.0, 1e-9) << c->title().toStdString();
}

TEST_F(Onboarding, ChoicesWriteTheirSettingsAndStayAnswered)
{
    test.context().defaults().setBool(AnalyticsManager::kLastPingKey, true);
    OnboardingView view([] {});
    view.show();
    PermissionCard* usage = card(view, QStringLiteral("Anonymous Usage Data"));
    PermissionCard* visualizer = card(view, QStringLiteral("Live Visualizer"));

    press(usage, QStringLiteral("No thanks"));
    EXPECT_TRUE(AnalyticsManager::shared().isOptedOut());
    EXPECT_FALSE(test.context().defaults().contains(AnalyticsManager::kLastPingKey));
    EXPECT_TRUE(usage->choiceMade());
    EXPECT_TRUE(usage->showsCheckMark());
    EXPECT_EQ(usage->button(QStringLiteral("Allow")), nullptr);

    press(visualizer, QStringLiteral("Allow"));
    EXPECT_TRUE(AudioBridge::shared().isEnabled());
    EXPECT_TRUE(visualizer->showsCheckMark());

    OnboardingView fresh([] {});
    fresh.show();
    EXPECT_NE(card(fresh, QStringLiteral("Anonymous Usage Data"))->button(QStringLiteral("Allow")), nullptr)
        << "a new screen asks again whatever is stored";
    AudioBridge::shared().setEnabled(false);
}

TEST_F(Onboarding, AudioDeviceCardOnlyConfirms)
{
    OnboardingView view([] {});
    PermissionCard* audio = card(view, QStringLiteral("Audio Device Access"));
    EXPECT_TRUE(audio->showsCheckMark());
    for (const char* text : {"Grant", "Allow", "No thanks", "Change"})
        EXPECT_EQ(audio->button(QString::fromUtf8(text)), nullptr) << text;
}

TEST_F(Onboarding, PermissionCardsFollowTheSystemOnEachPoll)
{
    test.permissions().statuses[kMusic] = Permissions::kRefused;
    test.permissions().accessibilityTrusted = false;
    OnboardingView view([] {});
    view.show();
    PermissionCard* music = card(view, QStringLiteral("Apple Music Access"));
    PermissionCard* accessibility = card(view, QStringLiteral("Accessibility"));
    EXPECT_FALSE(music->permissionGranted());
    EXPECT_NE(music->button(QStringLiteral("Grant")), nullptr);

    press(accessibility, QStringLiteral("Grant"));
    ASSERT_FALSE(test.workspace().opened.isEmpty());
    EXPECT_TRUE(test.workspace().opened.last().toString().endsWith(QStringLiteral("Privacy_Accessibility")));

    test.permissions().statuses[kMusic] = Permissions::kGranted;
    test.permissions().accessibilityTrusted = true;
    test.advance(1.4);
    EXPECT_FALSE(music->permissionGranted()) << "waits for the next poll";
    test.advance(0.1);
    EXPECT_TRUE(music->permissionGranted());
    EXPECT_TRUE(music->showsCheckMark());
    EXPECT_TRUE(accessibility->permissionGranted());

    // "Change" opens the automation settings on every permission card.
    press(accessibility, QStringLiteral("Change"));
    EXPECT_TRUE(test.workspace().opened.last().toString().endsWith(QStringLiteral("Privacy_Automation")));

    test.permissions().statuses[kMusic] = Permissions::kRefused;
    test.advance(1.5);
    EXPECT_FALSE(music->permissionGranted()) << "a revoked permission turns back";
    EXPECT_NE(music->button(QStringLiteral("Grant")), nullptr);
}

TEST_F(Onboarding, CardHoverSwitchesFillOverItsDuration)
{
    OnboardingView view([] {});
    PermissionCard* first = view.cards().front();
    first->setHovering(true);
    test.advance(PermissionCard::kHoverSeconds / 2);
    EXPECT_GT(first->hoverProgress(), 0.0);
    EXPECT_LT(first->hoverProgress(), 1.0);
    test.advance(PermissionCard::kHoverSeconds);
    EXPECT_DOUBLE_EQ(first->hoverProgress(), 1.0);
}

TEST_F(Onboarding, CardFillIsTheSurfaceAndBrightensOnHover)
{
    PermissionCard card(QStringLiteral("waveform"), Qt::red, QStringLiteral("T"), QStringLiteral("D"),
                        PermissionCard::PermissionAction::none());
    card.resize(384, 64);
    card.setRevealed(true);
    test.advance(1);
    // Over black, a point of bare fill mid-card below the text.
    auto fillAt = [&] {
        QImage image(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return ImageProbe::at(image, QPointF(200, 60));
    };
    auto over = [](const QColor& fill) {
        return QColor::fromRgbF(fill.redF() * fill.alphaF(), fill.greenF() * fill.alphaF(),
                                fill.blueF() * fill.alphaF());
    };
    EXPECT_TRUE(ImageProbe::near(fillAt(), over(OrvellaColor::surface()), 3)) << fillAt().name().toStdString();
    card.setHovering(true);
    test.advance(PermissionCard::kHoverSeconds + 0.05);
    EXPECT_TRUE(ImageProbe::near(fillAt(), over(OrvellaColor::surfaceHover()), 3));
}

} // namespace
