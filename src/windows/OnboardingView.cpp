#include "windows/OnboardingView.h"

#include "audio/AudioBridge.h"
#include "design/OrvellaAppIcon.h"
#include "design/OrvellaColor.h"
#include "design/OrvellaPrimaryButton.h"
#include "design/OrvellaWindowBackground.h"
#include "design/Typography.h"
#include "library/AnalyticsManager.h"
#include "nowplaying/NowPlayingService.h"
#include "platform/AppContext.h"
#include "platform/Permissions.h"
#include "platform/PlayerApp.h"
#include "windows/PermissionCard.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The system's standard named colours.
const QColor kPink(255, 45, 85);
const QColor kGreen(52, 199, 89);
const QColor kPurple(175, 82, 222);
const QColor kOrange(255, 149, 0);
const QColor kBlue(0, 122, 255);

QLabel* textLabel(const QString& text, int pixels, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Typography::systemFont(pixels, weight, QFont()));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace

OnboardingView::OnboardingView(std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent)
    , onComplete_(std::move(onComplete))
{
    auto* background = new OrvellaWindowBackground(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 36, 0, 28);
    stack->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setSpacing(14);
    header->addWidget(new OrvellaAppIcon(84, this), 0, Qt::AlignHCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    QLabel* title = textLabel(QStringLiteral("Welcome to Orvella"), 26, QFont::Bold, Qt::white, this);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(titleFont);
    words->addWidget(title, 0, Qt::AlignHCenter);
    words->addWidget(textLabel(QStringLiteral("Your menu bar music controller. Grant a few\npermissions to get the "
                                              "full experience."),
                               13, QFont::Normal, OrvellaColor::textSecondary(), this),
                     0, Qt::AlignHCenter);
    header->addLayout(words);
    stack->addLayout(header);
    stack->addSpacing(26);

    using Action = PermissionCard::PermissionAction;
    auto* cardStack = new QVBoxLayout;
    cardStack->setSpacing(12);
    cardStack->setContentsMargins(28, 0, 28, 0);
    auto addCard = [&](const char* icon, const QColor& color, const char* cardTitle, const char* description,
                       Action action) {
        auto* card = new PermissionCard(QString::fromUtf8(icon), color, QString::fromUtf8(cardTitle),
                                        QString::fromUtf8(description), std::move(action), this);
        cards_.push_back(card);
        cardStack->addWidget(card);
    };
    addCard("music.note", kPink, "Apple Music Access", "Read now-playing info and control playback in Apple Music",
            Action::permissionOf([] { return NowPlayingService::hasAccess(PlayerApps::bundleId(PlayerApp::music)); },
                                 [] { NowPlayingService::requestAccess(PlayerApps::appName(PlayerApp::music)); }));
    addCard("music.note.list", kGreen, "Spotify Access", "Read now-playing info and control playback in Spotify",
            Action::permissionOf([] { return NowPlayingService::hasAccess(PlayerApps::bundleId(PlayerApp::spotify)); },
                                 [] { NowPlayingService::requestAccess(PlayerApps::appName(PlayerApp::spotify)); }));
    addCard("speaker.wave.2", kGreen, "Audio Device Access", "Switch audio output devices from the menu bar",
            Action::none());
    addCard("chart.bar.fill", kPurple, "Anonymous Usage Data",
            "Help us count active installs. No email, no listening data, ever.",
            Action::choiceOf([] { AnalyticsManager::shared().setOptedOut(false); },
                             [] { AnalyticsManager::shared().setOptedOut(true); }));
    addCard("waveform", kOrange, "Live Visualizer",
            "React to actual audio (reads the sound output). Off = synthetic animation.",
            Action::choiceOf([] { AudioBridge::shared().setEnabled(true); },
                             [] { AudioBridge::shared().setEnabled(false); }));
    // There is no settings page for it here, so nothing to press.
    addCard("command", kBlue, "Accessibility",
            "Optional. Lets Orvella control browser videos and other media via media keys.", Action::permissionOf([] {
                return AppContext::current().platform().permissions->isAccessibilityTrusted();
            }));
    stack->addLayout(cardStack);
    // Never touching the button, also when the texts need all the height.
    stack->addSpacing(kMinimumGapAboveButton);
    stack->addStretch(1);

    auto* button = new OrvellaPrimaryButton(
        QStringLiteral("Get Started"), false, OrvellaPrimaryButton::Tone::brand,
        [this] {
            if (onComplete_)
                onComplete_();
        },
        this);
    getStarted_ = button;
    auto* buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(28, 0, 28, 0);
    buttonRow->addWidget(button);
    stack->addLayout(buttonRow);

    // 440 × 760, or taller when the fonts in use need more room.
    setFixedSize(kWidth, std::max(kHeight, stack->totalHeightForWidth(kWidth)));
    background->setGeometry(rect());
    background->lower();
}

void OnboardingView::mousePressEvent(QMouseEvent* event)
{
    // The window moves when dragged anywhere on its background.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (appeared_)
        return;
    appeared_ = true;
    AppContext::current().scheduler().after(kRevealDelaySeconds, this, [this] { setCardsVisible(true); });
}

void OnboardingView::setCardsVisible(bool visible)
{
    cardsVisible_ = visible;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        PermissionCard* card = cards_[i];
        if (i == 0)
            card->setRevealed(visible);
        else
            AppContext::current().scheduler().after(double(i) * kStaggerSeconds, card,
                                                    [card, visible] { card->setRevealed(visible); });
    }
}
