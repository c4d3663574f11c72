// Against a private PulseAudio: a null sink as the default output, a tone
// played into it, read back through the real monitor stream.
#include "audio/AudioCaptureService.h"
#include "platform/SystemMixSource.h"

#include "AudioSignals.h"
#include "support/PulseServer.h"
#include "support/ServerRequirement.h"
#include "support/TestContext.h"
#include "support/WaitFor.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

using namespace std::chrono_literals;

class PulseCaptureTest : public ::testing::Test {
protected:
    TestContext test;

    // One analysis hop of manual time, with its step landed.
    void hop(AudioCaptureService& service)
    {
        test.advance(AudioCaptureService::kStepInterval);
        service.waitForSampler();
        TestContext::flushMainQueue();
    }
};

TEST_F(PulseCaptureTest, AToneIntoTheDefaultOutputLiftsItsBandsAndSilenceEndsLiveness)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto source = SystemMixSource::createPulse(server.address());
    EXPECT_EQ(source->defaultMonitor(), server.monitorName());

    AudioCaptureService service(source.get());
    service.start();
    ASSERT_TRUE(service.isRunning());
    EXPECT_EQ(service.sampleRate(), 48000.0f);
    EXPECT_EQ(source->channelCount(), 2);

    auto player = server.play(AudioSignals::tone(1000, 48000, 48000 * 30, 2, 0.5f));
    ASSERT_TRUE(player);
    const bool lifted = waitFor(
        [&] {
            hop(service);
            return service.bands()[1] > 0.8f && service.bands()[2] > 0.8f;
        },
        15s);
    ASSERT_TRUE(lifted) << "bands " << service.bands()[0] << " " << service.bands()[1] << " " << service.bands()[2]
                        << " " << service.bands()[3];
    EXPECT_TRUE(service.isLive());
    EXPECT_LT(service.bands()[0], 0.1f);
    EXPECT_LT(service.bands()[3], 0.1f);

    // Silence: liveness holds for 2 s of the monotonic clock after the last
    // loud frame, which comes no earlier than the moment the tone stopped.
    player.reset();
    const double stoppedAt = test.clock().now();
    const bool fell = waitFor(
        [&] {
            hop(service);
            return !service.isLive();
        },
        20s);
    ASSERT_TRUE(fell);
    // The clock moves in hops of 1/30 s, so allow for rounding of their sum.
    EXPECT_GE(test.clock().now() - stoppedAt, 2.0 - 1e-9);

    service.stop();
    EXPECT_FALSE(service.isRunning());
}

struct Format {
    int rate;
    int channels;
};

class PulseFormats : public PulseCaptureTest, public ::testing::WithParamInterface<Format> {};

TEST_P(PulseFormats, DeliversFloatBlocksOfAboutOneHopAtTheSinksRate)
{
    PulseServer server({GetParam().rate, GetParam().channels});
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto source = SystemMixSource::createPulse(server.address());
    std::mutex mutex;
    std::vector<std::size_t> blocks;
    int channelsSeen = 0;
    bool finite = true;
    const auto monitor = source->defaultMonitor();
    ASSERT_TRUE(monitor);
    const auto failure = source->start(
        *monitor,
        [&](const float* samples, std::size_t count, int channels) {
            std::lock_guard lock(mutex);
            blocks.push_back(count / std::size_t(channels));
            channelsSeen = channels;
            for (std::size_t i = 0; i < count; ++i)
                finite = finite && std::isfinite(samples[i]);
        },
        [](const QString&) {});
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_EQ(source->nominalRate(), GetParam().rate);
    EXPECT_EQ(source->channelCount(), GetParam().channels);

    auto player = server.play(AudioSignals::tone(440, GetParam().rate, GetParam().rate * 5, GetParam().channels));
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard lock(mutex);
            return blocks.size() >= 12;
        },
        10s));
    source->stop();
    // Once stop() has returned nothing arrives any more, while a second
    // reader of the same monitor goes on getting blocks.
    std::size_t seen = 0;
    {
        std::lock_guard lock(mutex);
        seen = blocks.size();
    }
    auto later = SystemMixSource::createPulse(server.address());
    std::atomic<int> laterBlocks = 0;
    const auto laterFailure = later->start(
        *monitor, [&](const float*, std::size_t, int) { ++laterBlocks; }, [](const QString&) {});
    ASSERT_FALSE(laterFailure) << laterFailure->message.toStdString();
    EXPECT_TRUE(waitFor([&] { return laterBlocks.load() >= 12; }, 10s));
    later->stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(blocks.size(), seen);
    EXPECT_EQ(channelsSeen, GetParam().channels);
    EXPECT_TRUE(finite);
    // Never a storm of tiny fragments: the typical block is near one hop.
    std::vector<std::size_t> sorted(blocks.begin() + 2, blocks.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t median = sorted[sorted.size() / 2];
    const std::size_t hopFrames = std::size_t(GetParam().rate / 30);
    EXPECT_GE(median, hopFrames / 3) << "median block " << median << " frames";
    EXPECT_LE(median, hopFrames * 3) << "median block " << median << " frames";
}

INSTANTIATE_TEST_SUITE_P(Sinks, PulseFormats,
                         ::testing::Values(Format{48000, 2}, Format{44100, 1}, Format{48000, 6}, Format{22050, 2},
                                           Format{96000, 2}),
                         [](const ::testing::TestParamInfo<Format>& param) {
                             return std::to_string(param.param.rate) + "Hz_" + std::to_string(param.param.channels)
                                 + "ch";
                         });

// The output's configured latency in microseconds, as `pactl` reports it.
std::optional<long> configuredSinkLatency(const PulseServer& server)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + server.address(), QStringLiteral("list"), QStringLiteral("sinks")});
    if (!pactl.waitForFinished(5000))
        return std::nullopt;
    const QString text = QString::fromUtf8(pactl.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("configured (\\d+) usec")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLong();
}

TEST_F(PulseCaptureTest, ListeningToTheMonitorLeavesTheOutputsLatencyWhereThePlayerSetIt)
{
    PulseServer server({48000, 2});
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto player = server.play(AudioSignals::tone(440, 48000, 48000 * 20, 2));
    ASSERT_TRUE(player);
    std::optional<long> before;
    ASSERT_TRUE(waitFor([&] { return (before = configuredSinkLatency(server)).has_value(); }, 10s));

    auto source = SystemMixSource::createPulse(server.address());
    std::atomic<int> blocks{0};
    const auto monitor = source->defaultMonitor();
    ASSERT_TRUE(monitor);
    ASSERT_FALSE(source->start(
        *monitor, [&](const float*, std::size_t, int) { ++blocks; }, [](const QString&) {}));
    ASSERT_TRUE(waitFor([&] { return blocks.load() >= 6; }, 10s));
    const std::optional<long> during = configuredSinkLatency(server);
    source->stop();
    ASSERT_TRUE(during);
    // Two hops of 1/30 s are asked for, so a player's own latency above that
    // stands; the output is never pulled down to a single hop.
    EXPECT_GE(*during, std::min(*before, 60'000L)) << "before " << *before << " us";
}

TEST_F(PulseCaptureTest, AServerRestartedWhilePlayingBringsCaptureBackByItself)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto source = SystemMixSource::createPulse(server.address());
    AudioCaptureService service(source.get());
    service.start();
    ASSERT_TRUE(service.isRunning());
    auto player = server.play(AudioSignals::tone(2000, 48000, 48000 * 30, 2));
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor(
        [&] {
            hop(service);
            return service.bands()[2] > 0.8f;
        },
        15s));

    server.kill();
    ASSERT_TRUE(waitFor(
        [&] {
            TestContext::flushMainQueue();
            return !service.isRunning();
        },
        10s));
    // While it is gone a start fails quickly and leaves everything idle.
    service.start();
    EXPECT_FALSE(service.isRunning());
    for (int i = 0; i < 60; ++i)
        hop(service);
    EXPECT_FALSE(service.isRunning());

    // Back, and playing again: capture follows without another start.
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    player = server.play(AudioSignals::tone(2000, 48000, 48000 * 30, 2));
    ASSERT_TRUE(player);
    EXPECT_TRUE(waitFor(
        [&] {
            hop(service);
            return service.isRunning() && service.bands()[2] > 0.8f;
        },
        15s));
}

TEST_F(PulseCaptureTest, NoServerMeansAFailedSetUpAndNothingElse)
{
    QTemporaryDir nowhere;
    auto source = SystemMixSource::createPulse(QStringLiteral("unix:") + nowhere.path() + QStringLiteral("/native"));
    QString problem;
    EXPECT_FALSE(source->defaultMonitor(&problem));
    EXPECT_FALSE(problem.isEmpty());
    const auto failure = source->start(QStringLiteral("any.monitor"), {}, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, SystemMixSource::Step::connectServer);

    AudioCaptureService service(source.get());
    service.start();
    EXPECT_FALSE(service.isRunning());
    service.stop();
}

TEST_F(PulseCaptureTest, AMonitorThatIsNotThereFailsAtFindingTheOutput)
{
    PulseServer server;
    ORVELLA_REQUIRE_SERVER(server.isRunning(), server.failure());
    auto source = SystemMixSource::createPulse(server.address());
    const auto failure = source->start(QStringLiteral("no_such_sink.monitor"), {}, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, SystemMixSource::Step::findOutput);
    // The connection stays usable.
    EXPECT_EQ(source->defaultMonitor(), server.monitorName());
}

} // namespace
