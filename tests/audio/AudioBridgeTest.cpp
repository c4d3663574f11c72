#include "audio/AudioBridge.h"

#include "AudioSignals.h"
#include "audio/AudioCaptureService.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Bands = AudioBridge::Bands;

class AudioBridgeTest : public ::testing::Test {
protected:
    TestContext test;
    FakeSystemMixSource& mix = test.systemMix();
    UserDefaults& defaults = test.context().defaults();

    void hop(AudioBridge& bridge)
    {
        test.advance(AudioCaptureService::kStepInterval);
        bridge.captureService().waitForSampler();
        TestContext::flushMainQueue();
    }
};

TEST_F(AudioBridgeTest, FirstLaunchHasTheSwitchOffAndStartDoesNothing)
{
    AudioBridge& bridge = AudioBridge::shared();
    EXPECT_FALSE(bridge.isEnabled());
    EXPECT_FALSE(defaults.contains(AudioBridge::kDecidedKey));
    bridge.start();
    EXPECT_EQ(mix.startCount(), 0);
    EXPECT_FALSE(bridge.captureService().isRunning());
}

TEST_F(AudioBridgeTest, AStoredSwitchDoesNotStartCaptureByItself)
{
    defaults.setBool(AudioBridge::kEnabledKey, true);
    AudioBridge& bridge = AudioBridge::shared();
    EXPECT_TRUE(bridge.isEnabled());
    test.advance(1);
    EXPECT_EQ(mix.startCount(), 0);
    bridge.start();
    EXPECT_TRUE(bridge.captureService().isRunning());
}

TEST_F(AudioBridgeTest, EveryAssignmentStoresTheSwitchAndStartsOrStops)
{
    AudioBridge& bridge = AudioBridge::shared();
    QSignalSpy enabled(&bridge, &AudioBridge::isEnabledChanged);
    bridge.setEnabled(true);
    EXPECT_TRUE(bridge.captureService().isRunning()); // at once, whatever plays
    EXPECT_EQ(defaults.boolValue(AudioBridge::kEnabledKey), true);
    EXPECT_EQ(defaults.boolValue(AudioBridge::kDecidedKey), true);

    // The same value again: stored and started again (a re-check of the output).
    defaults.remove(AudioBridge::kEnabledKey);
    bridge.setEnabled(true);
    EXPECT_EQ(defaults.boolValue(AudioBridge::kEnabledKey), true);
    EXPECT_EQ(enabled.count(), 2);
    EXPECT_EQ(mix.startCount(), 1);

    test.advance(AudioCaptureService::kFirstStepDelay);
    mix.feed(AudioSignals::tone(500, 48000, 2048, 2));
    for (int i = 0; i < 10; ++i)
        hop(bridge);
    ASSERT_TRUE(bridge.isLive());

    bridge.setEnabled(false);
    EXPECT_FALSE(bridge.captureService().isRunning());
    EXPECT_EQ(defaults.boolValue(AudioBridge::kEnabledKey), false);
    EXPECT_EQ(defaults.boolValue(AudioBridge::kDecidedKey), true);
    TestContext::flushMainQueue();
    EXPECT_EQ(bridge.bands(), (Bands{0, 0, 0, 0}));
    EXPECT_FALSE(bridge.isLive());
}

TEST_F(AudioBridgeTest, MirrorsEveryAnalysisStepEvenWhenTheValuesRepeat)
{
    AudioBridge& bridge = AudioBridge::shared();
    bridge.setEnabled(true);
    test.advance(AudioCaptureService::kFirstStepDelay);
    bridge.captureService().waitForSampler();
    TestContext::flushMainQueue();
    QSignalSpy bands(&bridge, &AudioBridge::bandsChanged);
    QSignalSpy live(&bridge, &AudioBridge::isLiveChanged);
    // Silence: the same zeros and false every time.
    for (int i = 0; i < 30; ++i)
        hop(bridge);
    EXPECT_EQ(bands.count(), 30);
    EXPECT_EQ(live.count(), 30);
    for (const auto& emitted : bands)
        EXPECT_EQ(emitted.at(0).value<Bands>(), (Bands{0, 0, 0, 0}));

    // A tone reaches the mirror, with the service's values.
    mix.feed(AudioSignals::tone(2000, 48000, 2048, 2));
    for (int i = 0; i < 10; ++i)
        hop(bridge);
    EXPECT_EQ(bridge.bands(), bridge.captureService().bands());
    EXPECT_GT(bridge.bands()[2], 0.9f);
    EXPECT_TRUE(bridge.isLive());
}

TEST_F(AudioBridgeTest, StopWhileNotRunningStillResetsTheMirror)
{
    AudioBridge& bridge = AudioBridge::shared();
    TestContext::flushMainQueue();
    QSignalSpy bands(&bridge, &AudioBridge::bandsChanged);
    QSignalSpy live(&bridge, &AudioBridge::isLiveChanged);
    bridge.stop();
    EXPECT_EQ(mix.stopCount(), 0);
    TestContext::flushMainQueue();
    // The bridge's own reset, then the service's one mirrored a turn later.
    EXPECT_EQ(bands.count(), 2);
    EXPECT_EQ(live.count(), 2);
    EXPECT_EQ(bridge.bands(), (Bands{0, 0, 0, 0}));
    EXPECT_FALSE(bridge.isLive());
}

} // namespace
