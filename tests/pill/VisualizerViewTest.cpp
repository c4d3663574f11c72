#include "pill/VisualizerView.h"

#include "audio/AudioBridge.h"
#include "audio/AudioCaptureService.h"
#include "audio/PowerModeManager.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Heights = std::array<double, VisualizerView::kBarCount>;

constexpr double kTolerance = 1e-3;

void expectHeights(const Heights& actual, const Heights& expected, const char* what)
{
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << what << ", bar " << i;
}

class VisualizerViewTest : public ::testing::Test {
protected:
    TestContext test;
    PowerModeManager& power = PowerModeManager::shared();

    void setRate(std::int64_t fps)
    {
        power.updateSettings(PowerMode::normal, [fps](PowerModeSettings& s) { s.visualizerFPS = fps; });
    }
    QDateTime now() { return test.clock().wallNow(); }
    static Heights synthetic(const QDateTime& date)
    {
        Heights h{};
        for (int i = 0; i < VisualizerView::kBarCount; ++i)
            h[std::size_t(i)] = VisualizerView::liveHeight(i, date);
        return h;
    }
};

TEST_F(VisualizerViewTest, AMeterCreatedWhileNothingPlaysShowsFourStillMinimumBars)
{
    VisualizerView view;
    EXPECT_EQ(view.size(), QSize(14, 11));
    EXPECT_FALSE(view.isAnimating());
    expectHeights(view.barHeights(), {2, 2, 2, 2}, "idle");

    const QImage image = ImageProbe::render(view);
    const double xs[] = {0.75, 4.25, 7.75, 11.25};
    for (double x : xs) {
        const QColor bar = ImageProbe::at(image, {x + 1, 10.5});
        EXPECT_TRUE(ImageProbe::near(bar, QColor(255, 255, 255, 217), 12))
            << x << " " << bar.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(ImageProbe::at(image, {x + 1, 8}).alpha(), 0) << "above a 2-pt bar at " << x;
        EXPECT_EQ(ImageProbe::at(image, {x + 2.25, 10.5}).alpha(), 0) << "gap after " << x;
    }
}

TEST_F(VisualizerViewTest, TheSyntheticPatternAtFixedTimes)
{
    // Worked out by hand from the kick, snare and two sines for 1 March 2026 09:00 UTC.
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    expectHeights(synthetic(start), {6.8694, 8.2257, 6.1474, 8.0794}, "+0 s");
    expectHeights(synthetic(start.addMSecs(250)), {6.6538, 6.5738, 5.5329, 6.0763}, "+0.25 s");
    expectHeights(synthetic(start.addMSecs(1500)), {7.0640, 2.3588, 6.2660, 3.4710}, "+1.5 s");
}

TEST_F(VisualizerViewTest, PlayingRedrawsAtTheEffectiveRate)
{
    VisualizerView view;
    view.setPlaying(true);
    ASSERT_TRUE(view.isAnimating());
    EXPECT_DOUBLE_EQ(view.frameInterval(), 1.0 / 15);
    const QDateTime started = now();
    expectHeights(view.barHeights(), synthetic(started), "first frame");

    test.advance(1.0 / 15);
    EXPECT_NEAR(double(started.msecsTo(view.frameDate())), 1000.0 / 15, 1.0);
    expectHeights(view.barHeights(), synthetic(view.frameDate()), "second frame");

    // Low power in force: the meter goes, and with it the timer.
    test.powerSource().setLowPower(true);
    test.advance(0);
    EXPECT_FALSE(view.isDrawn());
    EXPECT_EQ(view.size(), QSize(0, 0));
    EXPECT_FALSE(view.isAnimating());

    test.powerSource().setLowPower(false);
    PowerModeManager::shared().setManualMode(PowerMode::powerUser);
    test.advance(0);
    EXPECT_TRUE(view.isDrawn());
    EXPECT_DOUBLE_EQ(view.frameInterval(), 1.0 / 30);
}

TEST_F(VisualizerViewTest, ARateThatDoesNotDivideTheFrameClockTakesTheNearestFrame)
{
    // Stored rate, frames of the 60 Hz clock between two of its frames.
    const std::pair<std::int64_t, int> cases[] = {{24, 3}, {25, 2}, {45, 1}, {7, 9}, {120, 1}};
    for (const auto& [fps, frames] : cases) {
        setRate(fps);
        VisualizerView view;
        view.setPlaying(true);
        ASSERT_TRUE(view.isAnimating()) << fps;
        EXPECT_NEAR(view.frameInterval(), frames / 60.0, 1e-12) << fps;
        // Its frames come that far apart on the manual clock.
        const QDateTime first = view.frameDate();
        test.advance(frames / 60.0 + 0.001);
        EXPECT_NEAR(double(first.msecsTo(view.frameDate())), frames * 1000.0 / 60, 1.0) << fps;
        view.setPlaying(false);
        test.advance(2);
    }
}

TEST_F(VisualizerViewTest, ADisabledMeterIsAbsentWhateverPlays)
{
    power.updateSettings(PowerMode::normal, [](PowerModeSettings& s) { s.visualizerEnabled = false; });
    for (bool playing : {false, true, false}) {
        VisualizerView view;
        view.setPlaying(playing);
        EXPECT_FALSE(view.isDrawn());
        EXPECT_EQ(view.sizeHint(), QSize(0, 0));
        EXPECT_FALSE(view.isAnimating());
        test.advance(2);
    }
}

TEST_F(VisualizerViewTest, BarsSettleOneAfterAnotherAfterAStop)
{
    VisualizerView view;
    view.setPlaying(true);
    test.advance(0.5);
    view.setPlaying(false);
    const QDateTime stopped = now();
    ASSERT_EQ(view.stoppedAt(), stopped);
    const Heights start = synthetic(stopped);
    EXPECT_TRUE(view.isAnimating());

    // Bar i settles over 0.8 s after its own delay, with a cubic ease-out.
    auto expectedAt = [&](double seconds) {
        Heights h{};
        for (std::size_t i = 0; i < h.size(); ++i) {
            const double e = seconds - VisualizerView::kSettleDelays[i];
            const double p = std::clamp(e / 0.8, 0.0, 1.0);
            const double q = e < 0 ? 0 : 1 - std::pow(1 - p, 3);
            h[i] = start[i] + q * (2 - start[i]);
        }
        return h;
    };

    // Drive the frames and read each one where it lands.
    double elapsed = 0;
    const double frame = 1.0 / 15;
    while (elapsed + frame < 1.3) {
        test.advance(frame);
        elapsed += frame;
        const double seconds = double(stopped.msecsTo(view.frameDate())) / 1000.0;
        expectHeights(view.barHeights(), expectedAt(seconds), "settling");
    }

    // The landmarks: each bar reaches 2 pt 0.8 s after its own start.
    const double reached[] = {0.95, 0.88, 0.84, 0.80};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(expectedAt(reached[i])[i], 2.0, 1e-9);
        EXPECT_GT(expectedAt(reached[i] - 0.05)[i], 2.0 + 1e-6);
        // Halfway through its own settling a bar has covered seven eighths.
        const double half = expectedAt(VisualizerView::kSettleDelays[i] + 0.4)[i];
        EXPECT_NEAR((start[i] - half) / (start[i] - 2.0), 7.0 / 8.0, 1e-9);
    }

    // After 1.3 s the timeline ends and the bars rest at the bottom.
    test.advance(1.3 - elapsed + frame);
    EXPECT_FALSE(view.isAnimating());
    expectHeights(view.barHeights(), {2, 2, 2, 2}, "settled");
    test.advance(10);
    EXPECT_FALSE(view.isAnimating());

    // Playing again clears the stop at once.
    view.setPlaying(true);
    EXPECT_FALSE(view.stoppedAt());
    EXPECT_TRUE(view.isAnimating());
    expectHeights(view.barHeights(), synthetic(now()), "resumed");
}

TEST_F(VisualizerViewTest, AWallClockJumpDoesNotKeepTheSettlingTimerAlive)
{
    VisualizerView view;
    view.setPlaying(true);
    view.setPlaying(false);
    test.clock().setWall(now().addSecs(-3600));
    test.advance(1.4);
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(VisualizerViewTest, RepeatedAnnouncementsOfTheSameStateDoNotMoveTheStop)
{
    VisualizerView view;
    view.setPlaying(true);
    view.setPlaying(false);
    const auto stopped = view.stoppedAt();
    test.advance(0.5);
    view.setPlaying(false);
    EXPECT_EQ(view.stoppedAt(), stopped);
}

TEST_F(VisualizerViewTest, AtZeroFramesPerSecondOneStillFrameAndNoTimer)
{
    setRate(0);
    VisualizerView view;
    view.setPlaying(true);
    EXPECT_FALSE(view.isAnimating());
    const QDateTime evaluated = now();
    const Heights still = view.barHeights();
    expectHeights(still, synthetic(evaluated), "still while playing");
    test.advance(0.7);
    expectHeights(view.barHeights(), still, "not redrawn");

    // Stopped at the static rate: each bar holds its height at the moment of stopping.
    view.setPlaying(false);
    const Heights atStop = synthetic(now());
    test.advance(0.3);
    expectHeights(view.barHeights(), atStop, "stopped, static");
    test.advance(5);
    setRate(0); // a re-evaluation
    expectHeights(view.barHeights(), atStop, "stopped, static, later");
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(VisualizerViewTest, StillBarsStayStillWhileCaptureKeepsPublishing)
{
    setRate(0);
    AudioBridge& bridge = AudioBridge::shared();
    VisualizerView view;
    view.setPlaying(true);
    const QDateTime evaluated = view.frameDate();
    const Heights still = view.barHeights();
    bridge.setEnabled(true);
    for (int i = 0; i < 30; ++i) {
        test.advance(AudioCaptureService::kStepInterval);
        bridge.captureService().waitForSampler();
        TestContext::flushMainQueue();
    }
    EXPECT_EQ(view.frameDate(), evaluated);
    expectHeights(view.barHeights(), still, "static rate with capture running");
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(VisualizerViewTest, LiveBandsDriveTheBarsOnlyWhilePlayingAndLive)
{
    const std::pair<float, double> levels[] = {
        {0.0f, 2.0},
        {0.5f, 6.5},
        {1.0f, 11.0},
        {1.5f, 11.0},
        {-0.3f, 2.0},
        {std::numeric_limits<float>::quiet_NaN(), 11.0},
        {std::numeric_limits<float>::infinity(), 11.0},
    };
    for (const auto& [level, height] : levels)
        EXPECT_DOUBLE_EQ(VisualizerView::bandHeight(level), height) << level;

    AudioBridge& bridge = AudioBridge::shared();
    VisualizerView view;
    view.setPlaying(true);
    bridge.setEnabled(true);
    test.advance(AudioCaptureService::kFirstStepDelay);
    std::vector<float> tone(4096);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 2000.0 * double(i / 2) / 48000.0));
    test.systemMix().feed(tone);
    for (int i = 0; i < 20; ++i) {
        test.advance(AudioCaptureService::kStepInterval);
        bridge.captureService().waitForSampler();
        TestContext::flushMainQueue();
    }
    ASSERT_TRUE(bridge.isLive());
    Heights live{};
    for (std::size_t i = 0; i < 4; ++i)
        live[i] = VisualizerView::bandHeight(bridge.bands()[i]);
    expectHeights(view.barHeights(), live, "live");
    EXPECT_GT(view.barHeights()[2], 10.0);

    // Stopped: the settle starts from the synthetic height, not the live one.
    view.setPlaying(false);
    expectHeights(view.barHeights(), synthetic(*view.stoppedAt()), "stop from live");
}

TEST_F(VisualizerViewTest, AnAbsurdStoredRateIsCappedNotABusyLoop)
{
    setRate(1'000'000'000);
    VisualizerView view;
    view.setPlaying(true);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_DOUBLE_EQ(view.frameInterval(), AnimationDriver::kFrameInterval);
}

} // namespace
