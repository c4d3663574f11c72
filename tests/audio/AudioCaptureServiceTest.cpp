#include "audio/AudioCaptureService.h"

#include "AudioSignals.h"
#include "platform/DebugLog.h"
#include "support/TestContext.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>
#include <thread>

namespace {

using Step = SystemMixSource::Step;

class CaptureServiceTest : public ::testing::Test {
protected:
    TestContext test;
    FakeSystemMixSource& mix = test.systemMix();
    AudioCaptureService service{&mix};

    // Lets queued analysis steps finish and their results land.
    void settle()
    {
        service.waitForSampler();
        TestContext::flushMainQueue();
    }
    // Moves time on by analysis hops, letting each step land before the next.
    void hops(int count)
    {
        for (int i = 0; i < count; ++i) {
            test.advance(AudioCaptureService::kStepInterval);
            settle();
        }
    }
    void feedTone(double frequency, int frames = 2048)
    {
        mix.feed(AudioSignals::tone(frequency, 48000, frames, 2, 0.5f, fed_));
        fed_ += frames;
    }
    QStringList captureLog()
    {
        QFile file(test.context().log().path());
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const int at = line.indexOf(QStringLiteral("] AudioCap: "));
            if (at >= 0)
                lines << line.mid(at + 12);
        }
        return lines;
    }

    long fed_ = 0;
};

TEST_F(CaptureServiceTest, StartBuildsOnceAndARepeatedStartOnlyRechecksTheOutput)
{
    service.start();
    EXPECT_TRUE(service.isRunning());
    EXPECT_TRUE(mix.isRunning());
    EXPECT_EQ(mix.startedMonitor(), QStringLiteral("fake_sink.monitor"));
    EXPECT_EQ(captureLog(),
              (QStringList{
                  "start: isRunning=false authStatus=3",
                  "start: authorized → beginCapture",
                  "findProcessIDs: matched []",
                  "beginCapture: excluding 0 self-process(es), running=false",
                  "beginCapture: ✓ global tap active sampleRate=48000.0",
              }));

    service.start();
    EXPECT_EQ(mix.startCount(), 1);
    EXPECT_EQ(mix.stopCount(), 0);
    EXPECT_EQ(captureLog().mid(5),
              (QStringList{
                  "start: isRunning=true authStatus=3",
                  "findProcessIDs: matched []",
                  "beginCapture: excluding 0 self-process(es), running=true",
              }));
}

TEST_F(CaptureServiceTest, DeniedPermissionStartsNothing)
{
    test.permissions().captureAuthorized = false;
    service.start();
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(mix.startCount(), 0);
    EXPECT_EQ(captureLog(), (QStringList{"start: isRunning=false authStatus=2", "start: denied/restricted"}));
}

TEST_F(CaptureServiceTest, AChangedDefaultOutputRebuildsTheStream)
{
    service.start();
    mix.setMonitor(QStringLiteral("speakers.monitor"));
    service.start();
    EXPECT_EQ(mix.startCount(), 2);
    EXPECT_EQ(mix.stopCount(), 1);
    EXPECT_EQ(mix.startedMonitor(), QStringLiteral("speakers.monitor"));
    EXPECT_TRUE(service.isRunning());
}

class CaptureSetupFailure : public CaptureServiceTest, public ::testing::WithParamInterface<std::optional<Step>> {};

TEST_P(CaptureSetupFailure, LeavesIdleWithNothingOpenAndTheNextStartBuildsAfresh)
{
    // No step: the server cannot name a default output at all.
    if (GetParam())
        mix.failAt(GetParam());
    else
        mix.setMonitor(std::nullopt);
    QSignalSpy bands(&service, &AudioCaptureService::bandsChanged);

    service.start();
    EXPECT_FALSE(service.isRunning());
    EXPECT_FALSE(mix.isRunning());
    EXPECT_EQ(captureLog().last(), QStringLiteral("beginCapture: setupTap FAILED"));
    EXPECT_EQ(captureLog().contains(QStringLiteral("findProcessIDs: matched []")), GetParam().has_value());
    hops(10);
    EXPECT_EQ(bands.count(), 1); // only the reset of the teardown; no analysis runs

    mix.failAt(std::nullopt);
    mix.setMonitor(QStringLiteral("fake_sink.monitor"));
    service.start();
    EXPECT_TRUE(service.isRunning());
    EXPECT_TRUE(mix.isRunning());
}

INSTANTIATE_TEST_SUITE_P(EachStep, CaptureSetupFailure,
                         ::testing::Values(std::nullopt, Step::connectServer, Step::findOutput, Step::createStream,
                                           Step::connectStream),
                         [](const ::testing::TestParamInfo<std::optional<Step>>& param) {
                             return param.param ? SystemMixSource::stepName(*param.param).toStdString()
                                                : std::string("noDefaultOutput");
                         });

TEST_F(CaptureServiceTest, TakesTheSourceRateAndFallsBackTo48kForNonsense)
{
    const struct {
        double reported;
        float used;
        const char* logged;
    } cases[] = {
        {44100, 44100, "44100.0"},
        {22050.5, 22050.5f, "22050.5"},
        {0, 48000, "48000.0"},
        {-44100, 48000, "48000.0"},
        {std::numeric_limits<double>::quiet_NaN(), 48000, "48000.0"},
        {std::numeric_limits<double>::infinity(), 48000, "48000.0"},
    };
    for (const auto& c : cases) {
        mix.setFormat(c.reported, 2);
        service.stop();
        service.start();
        EXPECT_EQ(service.sampleRate(), c.used) << c.reported;
        EXPECT_EQ(captureLog().last(), QStringLiteral("beginCapture: ✓ global tap active sampleRate=") + c.logged);
    }
}

TEST_F(CaptureServiceTest, StopWhileIdleTouchesNoSourceAndStillResets)
{
    QSignalSpy bands(&service, &AudioCaptureService::bandsChanged);
    QSignalSpy live(&service, &AudioCaptureService::isLiveChanged);
    const int linesBefore = int(captureLog().size());
    service.stop();
    EXPECT_EQ(mix.stopCount(), 0);
    EXPECT_EQ(bands.count(), 0); // on the main queue, not at once
    TestContext::flushMainQueue();
    ASSERT_EQ(bands.count(), 1);
    EXPECT_EQ(bands.at(0).at(0).value<AudioCaptureService::Bands>(), (AudioCaptureService::Bands{0, 0, 0, 0}));
    ASSERT_EQ(live.count(), 1);
    EXPECT_FALSE(live.at(0).at(0).toBool());
    EXPECT_EQ(captureLog().size(), linesBefore); // stop writes no line
}

TEST_F(CaptureServiceTest, EveryChannelOfAFrameIsAveragedIntoTheRing)
{
    service.start();
    for (int channels : {1, 2, 6}) {
        mix.setFormat(48000, channels);
        const int frames = 100;
        std::vector<float> block(std::size_t(frames * channels));
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                block[std::size_t(f * channels + c)] = float(f) + float(c) * 0.25f;
        const int before = service.ringWrite();
        ASSERT_TRUE(mix.feed(block));
        EXPECT_EQ(service.ringWrite(), (before + frames) % AudioCaptureService::kRingSize) << channels;
        const auto frame = service.newestFrame();
        const float channelMean = (float(channels) - 1) * 0.25f / 2;
        for (int f = 0; f < frames; ++f)
            EXPECT_FLOAT_EQ(frame[std::size_t(AudioCaptureService::kFrameSize - frames + f)], float(f) + channelMean)
                << channels << " channels, frame " << f;
    }
    // A trailing partial frame is not a frame.
    const int before = service.ringWrite();
    service.handleSamples(std::vector<float>(13, 0.5f).data(), 13, 6);
    EXPECT_EQ(service.ringWrite(), (before + 2) % AudioCaptureService::kRingSize);
    // A whole ring's worth comes back round to where it started.
    mix.setFormat(48000, 1);
    mix.feed(std::vector<float>(AudioCaptureService::kRingSize, 0.1f));
    EXPECT_EQ(service.ringWrite(), (before + 2) % AudioCaptureService::kRingSize);
}

TEST_F(CaptureServiceTest, TheSamplerRunsAtThirtyHertzAfterAFirstDelay)
{
    QSignalSpy bands(&service, &AudioCaptureService::bandsChanged);
    service.start();
    TestContext::flushMainQueue();
    bands.clear(); // the teardown's reset
    test.advance(0.049);
    settle();
    EXPECT_EQ(bands.count(), 0);
    test.advance(0.001);
    settle();
    EXPECT_EQ(bands.count(), 1);
    hops(30);
    EXPECT_EQ(bands.count(), 31); // also when the values repeat
}

TEST_F(CaptureServiceTest, ATonePlayingThroughTheSourceLiftsItsBandsAndSilenceEndsLiveness)
{
    QSignalSpy live(&service, &AudioCaptureService::isLiveChanged);
    service.start();
    test.advance(AudioCaptureService::kFirstStepDelay);
    for (int i = 0; i < 30; ++i) {
        feedTone(1000, 1600);
        hops(1);
    }
    EXPECT_TRUE(service.isLive());
    EXPECT_GT(service.bands()[1], 0.9f);
    EXPECT_GT(service.bands()[2], 0.9f);
    EXPECT_EQ(service.bands()[0], 0.0f);
    EXPECT_EQ(service.bands()[3], 0.0f);

    // Silence: live for just under 2 s more (the last loud frame was the one
    // before the silent frames filled the window), then not.
    mix.feed(std::vector<float>(4096, 0.0f));
    int liveSteps = 0;
    for (int i = 0; i < 90 && service.isLive(); ++i) {
        hops(1);
        liveSteps += service.isLive() ? 1 : 0;
    }
    EXPECT_FALSE(service.isLive());
    EXPECT_GE(liveSteps, 58);
    EXPECT_LE(liveSteps, 60);
}

TEST_F(CaptureServiceTest, BrokenSamplesFromTheSourceKeepTheBandsInRange)
{
    service.start();
    test.advance(AudioCaptureService::kFirstStepDelay);
    std::vector<float> broken(4096);
    for (std::size_t i = 0; i < broken.size(); ++i)
        broken[i] = i % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::max();
    mix.feed(broken);
    hops(5);
    feedTone(2000, 4096);
    hops(30);
    for (float band : service.bands()) {
        EXPECT_TRUE(std::isfinite(band));
        EXPECT_GE(band, 0.0f);
        EXPECT_LE(band, 1.0f);
    }
    EXPECT_GT(service.bands()[2], 0.5f);
}

TEST_F(CaptureServiceTest, NothingAStepComputedBeforeAStopIsPublishedAfterIt)
{
    QSignalSpy bands(&service, &AudioCaptureService::bandsChanged);
    for (int round = 0; round < 50; ++round) {
        service.start();
        feedTone(2000, 2048);
        // Queue several steps and stop while the sampler is busy with them.
        test.scheduler().advance(AudioCaptureService::kFirstStepDelay + 5 * AudioCaptureService::kStepInterval);
        service.stop();
        bands.clear();
        settle();
        ASSERT_EQ(bands.count(), 1) << "round " << round;
        EXPECT_EQ(bands.at(0).at(0).value<AudioCaptureService::Bands>(), (AudioCaptureService::Bands{0, 0, 0, 0}));
        EXPECT_FALSE(service.isLive());
    }
}

TEST_F(CaptureServiceTest, AStreamThatFailsReturnsToIdleAndTheNextStartRebuilds)
{
    service.start();
    ASSERT_TRUE(mix.breakStream(QStringLiteral("server went away")));
    EXPECT_TRUE(service.isRunning()); // handled on the main queue
    TestContext::flushMainQueue();
    EXPECT_FALSE(service.isRunning());
    EXPECT_FALSE(mix.isRunning());
    EXPECT_EQ(service.bands(), (AudioCaptureService::Bands{0, 0, 0, 0}));

    service.start();
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(mix.startCount(), 2);
}

// Moves time on in small steps until capture runs again; the time it took.
double untilRunning(TestContext& test, AudioCaptureService& service, double limit = 5)
{
    const double from = test.clock().now();
    while (!service.isRunning() && test.clock().now() - from < limit)
        test.advance(0.1);
    return test.clock().now() - from;
}

TEST_F(CaptureServiceTest, CaptureComesBackWithinTwoSecondsOfTheSoundServersReturn)
{
    service.start();
    ASSERT_TRUE(service.isRunning());
    mix.loseServer();
    TestContext::flushMainQueue();
    EXPECT_FALSE(service.isRunning());

    // While it is gone the server is looked for, and nothing is started.
    test.advance(10.3);
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(mix.startCount(), 1);
    EXPECT_GE(mix.watchCount(), 10);

    mix.serverReturns();
    const double took = untilRunning(test, service);
    EXPECT_TRUE(service.isRunning());
    EXPECT_TRUE(mix.isRunning());
    EXPECT_LE(took, 2.0 + 1e-9);
    EXPECT_EQ(mix.startCount(), 2);
    EXPECT_FALSE(mix.isWatching());
    EXPECT_EQ(captureLog().last(), QStringLiteral("beginCapture: ✓ global tap active sampleRate=48000.0"));

    // And it analyses again.
    test.advance(AudioCaptureService::kFirstStepDelay);
    for (int i = 0; i < 30; ++i) {
        feedTone(1000, 1600);
        hops(1);
    }
    EXPECT_GT(service.bands()[1], 0.9f);
}

TEST_F(CaptureServiceTest, AStartWhileTheServerIsGoneIsCarriedOutOnItsReturn)
{
    mix.loseServer();
    service.start();
    EXPECT_FALSE(service.isRunning());
    test.advance(3);
    mix.serverReturns();
    EXPECT_LE(untilRunning(test, service), 2.0 + 1e-9);
    EXPECT_TRUE(service.isRunning());
}

TEST_F(CaptureServiceTest, AStopWhileTheServerIsGoneEndsTheWait)
{
    service.start();
    mix.loseServer();
    TestContext::flushMainQueue();
    test.advance(2);
    service.stop();
    EXPECT_FALSE(mix.isWatching());
    const int watches = mix.watchCount();

    mix.serverReturns();
    test.advance(10);
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(mix.watchCount(), watches);
    EXPECT_EQ(mix.startCount(), 1);
}

TEST_F(CaptureServiceTest, AStreamThatBreaksWhileTheServerStaysIsNotRebuiltInALoop)
{
    service.start();
    ASSERT_TRUE(mix.breakStream(QStringLiteral("the output went")));
    TestContext::flushMainQueue();
    test.advance(10);
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(mix.startCount(), 1);
}

TEST_F(CaptureServiceTest, AFailureReportedForAnOlderStreamIsIgnored)
{
    service.start();
    // The report is in flight while the stream is replaced.
    mix.breakStream(QStringLiteral("old stream"));
    mix.setMonitor(QStringLiteral("speakers.monitor"));
    service.start();
    TestContext::flushMainQueue();
    EXPECT_TRUE(service.isRunning());
    EXPECT_TRUE(mix.isRunning());
}

// The capture thread keeps delivering (and now and then breaking the stream)
// while the GUI thread starts, stops and runs the sampler: no race, no step
// publishing after a stop, and everything ends idle.
TEST_F(CaptureServiceTest, StartStopStormAgainstACaptureThread)
{
    std::atomic<bool> done{false};
    std::thread capture([&] {
        const auto block = AudioSignals::tone(440, 48000, 1600, 2);
        unsigned n = 0;
        while (!done.load()) {
            mix.feed(block);
            if (++n % 97 == 0)
                mix.breakStream(QStringLiteral("storm"));
            // Leaves the GUI thread a chance at the source's lock.
            std::this_thread::yield();
        }
    });
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        switch (random() % 4) {
        case 0:
        case 1:
            service.start();
            break;
        case 2:
            service.stop();
            break;
        case 3:
            test.advance(AudioCaptureService::kStepInterval);
            break;
        }
        if (i % 50 == 0)
            mix.setMonitor(i % 100 ? QStringLiteral("a.monitor") : QStringLiteral("b.monitor"));
    }
    service.stop();
    QSignalSpy bands(&service, &AudioCaptureService::bandsChanged);
    settle();
    done = true;
    capture.join();
    settle();
    EXPECT_FALSE(service.isRunning());
    EXPECT_FALSE(mix.isRunning());
    EXPECT_EQ(service.bands(), (AudioCaptureService::Bands{0, 0, 0, 0}));
    EXPECT_FALSE(service.isLive());
    for (const auto& emitted : bands)
        EXPECT_EQ(emitted.at(0).value<AudioCaptureService::Bands>(), (AudioCaptureService::Bands{0, 0, 0, 0}));
}

} // namespace
