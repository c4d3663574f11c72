#include "audio/AudioBridge.h"
#include "design/OrvellaColor.h"
#include "library/AnalyticsManager.h"
#include "platform/UserDefaults.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"
#include "windows/ClampedText.h"
#include "windows/OnboardingView.h"
#include "windows/OnboardingWindowController.h"
#include "windows/PermissionCard.h"
#include "windows/ScreenFit.h"

#include "design/WindowBackdrop.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QThreadPool>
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
    EXPECT_GE(first->view()->width(), 440);
    EXPECT_GE(first->view()->height(), 760) << "taller only when the texts need it";
    EXPECT_EQ(window->size(),
              ScreenFit::windowSize(first->view()->size(), QGuiApplication::primaryScreen()->availableGeometry().size(),
                                    QMargins(0, ScreenFit::kAssumedTitleBar, 0, 0)));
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

    // Nothing here can grant it, so nothing is offered; refused players still
    // offer "Grant", which asks the player and opens no address.
    EXPECT_FALSE(accessibility->permissionGranted());
    EXPECT_FALSE(accessibility->showsCheckMark());
    EXPECT_EQ(accessibility->control(), nullptr);
    EXPECT_TRUE(accessibility->findChildren<QAbstractButton*>().isEmpty());
    test.permissions().requestError = Permissions::kRefused;
    press(music, QStringLiteral("Grant"));
    QThreadPool::globalInstance()->waitForDone();
    TestContext::flushMainQueue();
    EXPECT_EQ(test.permissions().requested, QStringList({QStringLiteral("Music")}));
    EXPECT_EQ(test.workspace().opened, QList<QUrl>());

    test.permissions().statuses[kMusic] = Permissions::kGranted;
    test.permissions().accessibilityTrusted = true;
    test.advance(1.4);
    EXPECT_FALSE(music->permissionGranted()) << "waits for the next poll";
    test.advance(0.1);
    EXPECT_TRUE(music->permissionGranted());
    EXPECT_TRUE(music->showsCheckMark());
    EXPECT_TRUE(accessibility->permissionGranted());
    // No settings page here for "Change" to open, so none is offered.
    for (PermissionCard* granted : {music, accessibility})
        EXPECT_EQ(granted->button(QStringLiteral("Change")), nullptr) << granted->title().toStdString();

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

TEST_F(Onboarding, PollsRunOnlyWhileTheWindowShowsAndStoreOnlyChanges)
{
    test.permissions().statuses[kMusic] = Permissions::kGranted;
    OnboardingWindowController::show();
    OnboardingWindowController* controller = OnboardingWindowController::current();
    PermissionCard* music = card(*controller->view(), QStringLiteral("Apple Music Access"));
    ASSERT_TRUE(music->isPolling());
    EXPECT_FALSE(card(*controller->view(), QStringLiteral("Audio Device Access"))->isPolling()) << "nothing to poll";

    // An unchanged answer leaves the settings file alone, poll after poll.
    QSignalSpy writes(&test.context().defaults(), &UserDefaults::changed);
    test.advance(15);
    EXPECT_EQ(writes.count(), 0);
    test.permissions().statuses[kMusic] = Permissions::kRefused;
    test.advance(1.5);
    EXPECT_EQ(writes.count(), 1) << "a change is stored once";
    EXPECT_FALSE(music->permissionGranted());

    // Closed with its close button: the cards stop asking.
    controller->window()->close();
    for (PermissionCard* c : controller->view()->cards())
        EXPECT_FALSE(c->isPolling()) << c->title().toStdString();
    test.permissions().statuses[kMusic] = Permissions::kGranted;
    test.advance(3600);
    EXPECT_FALSE(music->permissionGranted());
    EXPECT_EQ(writes.count(), 1);

    // Opened again: it looks at once and polls again.
    OnboardingWindowController::show();
    EXPECT_TRUE(music->permissionGranted());
    EXPECT_TRUE(music->isPolling());
}

// At the test font the texts need more room than the design's measures give:
// nothing may overlap or leave its card, and a cut description says so.
TEST_F(Onboarding, CardTextsAndControlsKeepApartInsideTheirCards)
{
    test.permissions().accessibilityTrusted = false;
    OnboardingView view([] {});
    view.show();
    test.advance(1);
    auto check = [&](const char* state) {
        for (PermissionCard* c : view.cards()) {
            const std::string name = c->title().toStdString() + " (" + state + ")";
            const QRect inner = c->rect();
            auto textRect = [&](ClampedText* text) {
                return text->textBounds().translated(text->pos()).toAlignedRect();
            };
            const QRect title = textRect(c->titleText());
            const QRect description = textRect(c->descriptionText());
            for (const QRect& part : {title, description})
                EXPECT_TRUE(inner.contains(part)) << name;
            EXPECT_FALSE(title.intersects(description)) << name;
            // A card with nothing to offer has no control.
            const QRect control = c->control() ? c->control()->geometry() : QRect();
            if (c->control()) {
                EXPECT_TRUE(inner.contains(control)) << name;
                EXPECT_FALSE(title.intersects(control)) << name;
                EXPECT_FALSE(description.intersects(control)) << name;
            }

            // Every fact of a description shows: the choice depends on them.
            const QStringList lines = c->descriptionText()->lines();
            EXPECT_LE(lines.size(), 3) << name;
            const QString shown = lines.join(QLatin1Char(' '));
            EXPECT_EQ(shown.simplified(), c->description().simplified()) << name;

            // No ink in the gap between the text column and the control.
            const QImage image = ImageProbe::render(*c);
            const QColor fill = ImageProbe::at(image, QPointF(inner.width() / 2.0, 3));
            const int gapLeft =
                std::max(c->titleText()->geometry().right(), c->descriptionText()->geometry().right()) + 1;
            const int gapRight = c->control() ? control.left() : inner.width() - 16;
            for (int x = gapLeft; x < gapRight; ++x)
                for (int y = 0; y < inner.height(); ++y)
                    ASSERT_TRUE(ImageProbe::near(ImageProbe::at(image, QPointF(x + 0.5, y + 0.5)), fill, 6))
                        << name << " at " << x << "," << y;
        }
    };
    check("first look");
    press(card(view, QStringLiteral("Anonymous Usage Data")), QStringLiteral("Allow"));
    test.permissions().accessibilityTrusted = true;
    test.advance(2);
    check("answered and granted");

    // The last card keeps a gap above "Get Started".
    const QWidget* last = view.cards().back();
    EXPECT_GE(view.getStartedButton()->geometry().top() - (last->geometry().bottom() + 1),
              OnboardingView::kMinimumGapAboveButton);
}

TEST_F(Onboarding, OnAScreenTooLowTheContentScrollsToGetStarted)
{
    const struct {
        QSize available;
        QSize expected;
    } cases[] = {
        {{1920, 1080}, {440, 800}},
        {{1366, 768}, {440 + ScreenFit::kScrollBarExtent, 728}},
        {{1366, 740}, {440 + ScreenFit::kScrollBarExtent, 700}},
        {{400, 600}, {400, 560}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenFit::windowSize({440, 800}, c.available, {0, 40, 0, 0}), c.expected)
            << c.available.width() << "x" << c.available.height();

    OnboardingWindowController::show();
    OnboardingWindowController* controller = OnboardingWindowController::current();
    QWidget* window = controller->window();
    const QSize room =
        QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(0, ScreenFit::kAssumedTitleBar);
    EXPECT_LE(window->height(), room.height());
    auto* area = qobject_cast<QScrollArea*>(windowContentView(*window));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), controller->view());
    ScreenFit::scrollToEnd(*window);
    QWidget* button = controller->view()->getStartedButton();
    const QRect onViewport(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(area->viewport()->rect().contains(onViewport));
}

} // namespace
