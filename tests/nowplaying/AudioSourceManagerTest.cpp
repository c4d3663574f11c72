#include "nowplaying/AudioSourceManager.h"
#include "audio/AudioBridge.h"
#include "platform/AppContext.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AudioSourceSettings : ::testing::Test {
    std::optional<TestContext> test{std::in_place};
    int posted = 0;
    AudioSourceManager& manager()
    {
        auto& m = AudioSourceManager::shared();
        if (!observing_) {
            AppContext::current().notifications().addObserver(AudioSourceManager::kChangedNotification, nullptr,
                                                              [this](const QVariantMap&) { ++posted; });
            observing_ = true;
        }
        return m;
    }
    void restart()
    {
        test.reset();
        test.emplace();
        observing_ = false;
    }

private:
    bool observing_ = false;
};

TEST_F(AudioSourceSettings, DefaultsToBothPlayers)
{
    EXPECT_EQ(manager().enabledSources().rawValue, 3);
    EXPECT_TRUE(manager().includesAppleMusic());
    EXPECT_TRUE(manager().includesSpotify());
    EXPECT_FALSE(manager().includesSystemAudio());
}

TEST_F(AudioSourceSettings, StoredValueIsReadOnlyWhenItIsAnInteger)
{
    test->context().defaults().setString(AudioSourceManager::kStorageKey, "7");
    EXPECT_EQ(manager().enabledSources().rawValue, 3);
    restart();
    test->context().defaults().setInteger(AudioSourceManager::kStorageKey, 0);
    EXPECT_EQ(manager().enabledSources().rawValue, 0);
    EXPECT_FALSE(manager().includesAppleMusic() || manager().includesSpotify() || manager().includesSystemAudio());
}

TEST_F(AudioSourceSettings, ToggleSystemAudioOnAndOffAgain)
{
    ASSERT_FALSE(AudioBridge::shared().isEnabled());
    manager().toggle(AudioSources::systemAudio());
    EXPECT_EQ(manager().enabledSources().rawValue, 7);
    EXPECT_EQ(test->context().defaults().integer(AudioSourceManager::kStorageKey), 7);
    EXPECT_TRUE(AudioBridge::shared().isEnabled());
    EXPECT_EQ(posted, 1);
    manager().toggle(AudioSources::systemAudio());
    EXPECT_EQ(manager().enabledSources().rawValue, 3);
    EXPECT_TRUE(AudioBridge::shared().isEnabled()); // removing it never turns capture off
    EXPECT_EQ(posted, 2);

    restart();
    EXPECT_EQ(manager().enabledSources().rawValue, 3);
}

TEST_F(AudioSourceSettings, ToggleAddsWhatIsMissingBeforeRemoving)
{
    manager().setEnabledSources(AudioSources::spotify());
    manager().toggle(AudioSources{AudioSources::kAppleMusic | AudioSources::kSpotify});
    EXPECT_EQ(manager().enabledSources().rawValue, 3);
    manager().toggle(AudioSources{AudioSources::kAppleMusic | AudioSources::kSpotify});
    EXPECT_EQ(manager().enabledSources().rawValue, 0);
    manager().setEnabledSources(AudioSources{0});
    EXPECT_EQ(posted, 4); // also an equal value runs the hook
}

TEST_F(AudioSourceSettings, UnknownBitsAreKeptAcrossARestart)
{
    manager().setEnabledSources(AudioSources{0x41});
    EXPECT_TRUE(manager().includesAppleMusic());
    EXPECT_FALSE(manager().includesSystemAudio());
    restart();
    EXPECT_EQ(manager().enabledSources().rawValue, 0x41);
}

} // namespace
