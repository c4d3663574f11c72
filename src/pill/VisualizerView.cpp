#include "pill/VisualizerView.h"

#include "audio/AudioBridge.h"
#include "audio/PowerModeManager.h"
#include "nowplaying/NowPlayingService.h"
#include "platform/AppContext.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Seconds from 1 January 1970 to 1 January 2001, UTC.
constexpr double kReferenceOffset = 978307200.0;

double referenceSeconds(const QDateTime& date) { return double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceOffset; }

double secondsBetween(const QDateTime& from, const QDateTime& to) { return double(from.msecsTo(to)) / 1000.0; }

} // namespace

VisualizerView::VisualizerView(NowPlayingService* service, QWidget* parent)
    : QWidget(parent)
    , audio_(AudioBridge::shared())
    , powerMode_(PowerModeManager::shared())
    , frames_([this](double) { frameTick(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    // The bridge publishes 30 times a second; its values are read at each
    // frame, so they never force a redraw beyond the power mode's rate.
    connect(&powerMode_, &PowerModeManager::changed, this, [this] { evaluate(); });
    setService(service);
}

VisualizerView::~VisualizerView() = default;

void VisualizerView::setService(NowPlayingService* service)
{
    disconnect(serviceConnection_);
    service_ = service;
    if (service) {
        serviceConnection_ =
            connect(service, &NowPlayingService::isPlayingChanged, this, [this](bool playing) { setPlaying(playing); });
        setPlaying(service->isPlaying());
    }
    evaluate();
}

QSize VisualizerView::sizeHint() const { return drawn_ ? QSize(int(kCanvasWidth), int(kTotalHeight)) : QSize(0, 0); }

void VisualizerView::setPlaying(bool playing)
{
    // Announced on every assignment; only a real change moves the stop mark.
    if (playing == playing_)
        return;
    playing_ = playing;
    if (playing) {
        stoppedAt_.reset();
    } else {
        stoppedAt_ = AppContext::current().clock().wallNow();
        stoppedAtMonotonic_ = AppContext::current().clock().now();
    }
    evaluate();
}

void VisualizerView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    evaluate();
}

bool VisualizerView::needsAnimation() const
{
    // Only an explicit hide counts: a view not yet shown keeps its timeline.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden))
        return false;
    if (isPlaying())
        return true;
    if (!stoppedAt_)
        return false;
    // Measured on the monotonic clock: a wall-clock jump must not keep the timer alive.
    return AppContext::current().clock().now() - stoppedAtMonotonic_ < kSettleWindow;
}

void VisualizerView::evaluate()
{
    const PowerModeSettings settings = powerMode_.effectiveSettings();
    const QDateTime now = AppContext::current().clock().wallNow();

    const bool drawn = settings.visualizerEnabled;
    if (drawn != drawn_) {
        drawn_ = drawn;
        setFixedSize(sizeHint());
    }
    if (!drawn) {
        frames_.stop();
        frameInterval_ = 0;
        update();
        return;
    }

    if (needsAnimation() && settings.visualizerFPS > 0) {
        // On the shared clock's frames, so its passes merge with every other
        // animation's; a rate that does not divide the clock's takes the frame
        // nearest to its period.
        const int every = AnimationDriver::framesForRate(double(settings.visualizerFPS));
        if (!frames_.isRunning() || every != frames_.everyNthFrame()) {
            frames_.setEveryNthFrame(every);
            frames_.start();
            frameInterval_ = every * AnimationDriver::kFrameInterval;
            frameDate_ = now;
        }
    } else {
        frames_.stop();
        frameInterval_ = 0;
        // Still bars hold the stop moment; once a timeline has carried the
        // settling to its end, they rest at the bottom.
        frameDate_ = (stoppedAt_ && settings.visualizerFPS <= 0) ? *stoppedAt_ : now;
    }
    update();
}

void VisualizerView::frameTick()
{
    if (!needsAnimation()) {
        evaluate();
        return;
    }
    frameDate_ = AppContext::current().clock().wallNow();
    // Held bars (silence, a still stretch) draw nothing new.
    if (!hasPainted_ || barHeights() != painted_)
        update();
}

double VisualizerView::liveHeight(int index, const QDateTime& date)
{
    const double t = referenceSeconds(date);
    const BarProfile profile = kBarProfiles[std::size_t(index)];
    const double phase = index * 0.8;

    const double k = std::fmod(phase + t, 0.46875) / 0.46875;
    const double kick = k < 0.05 ? k / 0.05 : std::exp(-4.0 * (k - 0.05));
    const double n = std::fmod(phase + 0.5 + t, 0.9375) / 0.9375;
    const double snare = n < 0.03 ? n / 0.03 : std::exp(-(n - 0.03) / 0.4);
    const double beat = std::max(kick, 0.7 * snare);

    const double u = t * profile.speed;
    const double m = index * 11.7;
    const double fast = 0.5 + 0.5 * std::sin(m * 1.7 + u * 2.4);
    const double slow = 0.5 + 0.5 * std::sin(m + u * 0.6);
    const double v = std::clamp(profile.react * (0.55 * slow + 0.2 * fast + 0.3 * beat), 0.0, 1.0);
    return kMinBarHeight + (kTotalHeight - kMinBarHeight) * v;
}

double VisualizerView::bandHeight(float level)
{
    if (level < 0)
        level = 0;
    else if (!(level < 1)) // also not a number
        level = 1;
    return kMinBarHeight + (kTotalHeight - kMinBarHeight) * double(level);
}

double VisualizerView::barHeight(int index, const QDateTime& date) const
{
    if (isPlaying()) {
        const AudioBridge::Bands bands = audio_.bands();
        if (audio_.isLive() && std::size_t(index) < bands.size())
            return bandHeight(bands[std::size_t(index)]);
        return liveHeight(index, date);
    }
    if (!stoppedAt_)
        return kMinBarHeight;
    const double e = secondsBetween(*stoppedAt_, date) - kSettleDelays[std::size_t(index)];
    const double start = liveHeight(index, *stoppedAt_);
    if (e < 0)
        return start;
    const double p = std::min(e / kWindDownDuration, 1.0);
    const double q = 1.0 - std::pow(1.0 - p, 3.0);
    return start + q * (kMinBarHeight - start);
}

std::array<double, VisualizerView::kBarCount> VisualizerView::barHeights() const
{
    std::array<double, kBarCount> heights{};
    for (int i = 0; i < kBarCount; ++i)
        heights[std::size_t(i)] = barHeight(i, frameDate_);
    return heights;
}

void VisualizerView::paintEvent(QPaintEvent*)
{
    if (!drawn_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, int(std::lround(0.85 * 255))));

    const double groupWidth = kBarWidth * kBarCount + kBarSpacing * (kBarCount - 1);
    const double left = (kCanvasWidth - groupWidth) * 0.5;
    const auto heights = barHeights();
    painted_ = heights;
    hasPainted_ = true;
    for (int i = 0; i < kBarCount; ++i) {
        const double h = heights[std::size_t(i)];
        const double x = left + (kBarWidth + kBarSpacing) * i;
        painter.drawRoundedRect(QRectF(x, kTotalHeight - h, kBarWidth, h), 1, 1);
    }
}
