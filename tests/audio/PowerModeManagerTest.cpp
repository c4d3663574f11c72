#include "audio/PowerModeManager.h"

#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

class PowerModeManagerTest : public ::testing::Test {
protected:
    TestContext test;
    UserDefaults& defaults = test.context().defaults();

    void storeSettings(const QByteArray& json) { defaults.setData(PowerModeManager::kSettingsKey, json); }
    QJsonObject storedSettings()
    {
        return QJsonDocument::fromJson(defaults.data(PowerModeManager::kSettingsKey).value_or(QByteArray())).object();
    }
};

TEST_F(PowerModeManagerTest, FirstLaunchIsNormalWithTheDefaultsAndStoresNothing)
{
    PowerModeManager& manager = PowerModeManager::shared();
    EXPECT_EQ(manager.manualMode(), PowerMode::normal);
    EXPECT_EQ(manager.settings().size(), 3);
    for (PowerMode mode : PowerModes::allCases())
        EXPECT_EQ(manager.settings().value(PowerModes::rawValue(mode)), PowerModeSettings::defaults(mode));
    EXPECT_EQ(manager.effectiveSettings(), (PowerModeSettings{true, 15, 10}));
    EXPECT_TRUE(manager.audioCaptureAllowed());
    EXPECT_FALSE(defaults.contains(PowerModeManager::kManualMode));
    EXPECT_FALSE(defaults.contains(PowerModeManager::kSettingsKey));
}

TEST(PowerModeManagerModes, StoredModeTextsAreReadStrictly)
{
    const std::pair<const char*, PowerMode> cases[] = {
        {"powerUser", PowerMode::powerUser}, {"lowPower", PowerMode::lowPower}, {"normal", PowerMode::normal},
        {"PowerUser", PowerMode::normal},    {"eco", PowerMode::normal},        {"", PowerMode::normal},
    };
    for (const auto& [text, mode] : cases) {
        TestContext fresh;
        fresh.context().defaults().setString(PowerModeManager::kManualMode, QString::fromLatin1(text));
        EXPECT_EQ(PowerModeManager::shared().manualMode(), mode) << text;
    }
    // A value of another type counts as absent.
    TestContext fresh;
    fresh.context().defaults().setInteger(PowerModeManager::kManualMode, 2);
    EXPECT_EQ(PowerModeManager::shared().manualMode(), PowerMode::normal);
}

struct StoredCase {
    const char* name;
    QByteArray json;
    PowerModeSettings normal;
    PowerModeSettings lowPower;
};

class PowerModeStoredSettings : public PowerModeManagerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(PowerModeStoredSettings, DecodeAllOrNothingAndFillTheMissingModes)
{
    storeSettings(GetParam().json);
    PowerModeManager& manager = PowerModeManager::shared();
    EXPECT_EQ(manager.settings().value("normal"), GetParam().normal);
    EXPECT_EQ(manager.settings().value("lowPower"), GetParam().lowPower);
    EXPECT_EQ(manager.settings().value("powerUser"), PowerModeSettings::powerUserDefaults);
    // Reading never writes; the stored bytes stay until the next assignment.
    EXPECT_EQ(defaults.data(PowerModeManager::kSettingsKey), GetParam().json);
}

const PowerModeSettings kNormal = PowerModeSettings::normalDefaults;
const PowerModeSettings kLow = PowerModeSettings::lowPowerDefaults;

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerModeStoredSettings,
    ::testing::Values(
        StoredCase{"onlyNormal",
                   R"({"normal":{"visualizerEnabled":false,"visualizerFPS":60,"driftRefreshSeconds":15}})",
                   {false, 60, 15},
                   kLow},
        StoredCase{
            "extraMembersIgnored",
            R"({"normal":{"visualizerEnabled":true,"visualizerFPS":20,"driftRefreshSeconds":5,"x":1},"other":{"visualizerEnabled":true,"visualizerFPS":1,"driftRefreshSeconds":1}})",
            {true, 20, 5},
            kLow},
        StoredCase{
            "oneRecordLacksFps",
            R"({"normal":{"visualizerEnabled":true,"visualizerFPS":20,"driftRefreshSeconds":5},"lowPower":{"visualizerEnabled":true,"driftRefreshSeconds":5}})",
            kNormal, kLow},
        StoredCase{"wrongType", R"({"normal":{"visualizerEnabled":"yes","visualizerFPS":20,"driftRefreshSeconds":5}})",
                   kNormal, kLow},
        StoredCase{"fraction", R"({"normal":{"visualizerEnabled":true,"visualizerFPS":20.5,"driftRefreshSeconds":5}})",
                   kNormal, kLow},
        StoredCase{"notJson", "{normal", kNormal, kLow}, StoredCase{"notAnObject", "[1,2]", kNormal, kLow},
        StoredCase{"recordNotAnObject", R"({"normal":3})", kNormal, kLow},
        // Out of the 64-bit range: clamped, kept as a record.
        StoredCase{"hugeNumbers",
                   R"({"normal":{"visualizerEnabled":true,"visualizerFPS":1e30,"driftRefreshSeconds":-1e30}})",
                   {true, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()},
                   kLow},
        StoredCase{"negativeFps",
                   R"({"lowPower":{"visualizerEnabled":true,"visualizerFPS":-5,"driftRefreshSeconds":0}})",
                   kNormal,
                   {true, -5, 0}}),
    [](const ::testing::TestParamInfo<StoredCase>& param) { return std::string(param.param.name); });

TEST_F(PowerModeManagerTest, StoredSettingsOfAnotherTypeCountAsAbsent)
{
    defaults.setString(PowerModeManager::kSettingsKey, QStringLiteral("{}"));
    EXPECT_EQ(PowerModeManager::shared().settings().value("normal"), PowerModeSettings::normalDefaults);
}

TEST_F(PowerModeManagerTest, AssignmentsStoreAtOnceAndAnnounceEveryTime)
{
    PowerModeManager& manager = PowerModeManager::shared();
    QSignalSpy mode(&manager, &PowerModeManager::manualModeChanged);
    QSignalSpy any(&manager, &PowerModeManager::changed);
    manager.setManualMode(PowerMode::powerUser);
    manager.setManualMode(PowerMode::powerUser);
    EXPECT_EQ(mode.count(), 2);
    EXPECT_EQ(defaults.string(PowerModeManager::kManualMode), QStringLiteral("powerUser"));

    QSignalSpy settings(&manager, &PowerModeManager::settingsChanged);
    manager.updateSettings(PowerMode::normal, [](PowerModeSettings& s) { s.visualizerFPS = 60; });
    EXPECT_EQ(settings.count(), 1);
    const QJsonObject stored = storedSettings();
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(PowerModeSettings::fromJson(stored.value("normal").toObject()), (PowerModeSettings{true, 60, 10}));
    // Compact JSON, exactly the three members per record.
    const QByteArray bytes = *defaults.data(PowerModeManager::kSettingsKey);
    EXPECT_FALSE(bytes.contains(' '));
    EXPECT_EQ(stored.value("normal").toObject().keys(),
              (QStringList{"driftRefreshSeconds", "visualizerEnabled", "visualizerFPS"}));
    EXPECT_EQ(any.count(), 3);
}

TEST_F(PowerModeManagerTest, ResetPutsBackOneModeOnly)
{
    storeSettings(R"({"lowPower":{"visualizerEnabled":true,"visualizerFPS":5,"driftRefreshSeconds":60},)"
                  R"("normal":{"visualizerEnabled":true,"visualizerFPS":60,"driftRefreshSeconds":5}})");
    PowerModeManager& manager = PowerModeManager::shared();
    manager.resetToDefaults(PowerMode::lowPower);
    EXPECT_EQ(manager.settings().value("lowPower"), PowerModeSettings::lowPowerDefaults);
    EXPECT_EQ(manager.settings().value("normal"), (PowerModeSettings{true, 60, 5}));
    const QJsonObject stored = storedSettings();
    EXPECT_EQ(PowerModeSettings::fromJson(stored.value("lowPower").toObject()), PowerModeSettings::lowPowerDefaults);
    EXPECT_EQ(PowerModeSettings::fromJson(stored.value("normal").toObject()), (PowerModeSettings{true, 60, 5}));
}

TEST_F(PowerModeManagerTest, SystemLowPowerOverridesTheManualModeAndPublishesOnlyRealChanges)
{
    storeSettings(R"({"lowPower":{"visualizerEnabled":true,"visualizerFPS":5,"driftRefreshSeconds":60}})");
    defaults.setString(PowerModeManager::kManualMode, QStringLiteral("powerUser"));
    test.powerSource().setLowPower(true);
    PowerModeManager& manager = PowerModeManager::shared();
    EXPECT_TRUE(manager.systemLowPowerEnabled()); // read at construction
    EXPECT_EQ(manager.effectiveMode(), PowerMode::lowPower);
    // The stored, edited low-power record: its visualizer allows capture.
    EXPECT_EQ(manager.effectiveSettings(), (PowerModeSettings{true, 5, 60}));
    EXPECT_TRUE(manager.audioCaptureAllowed());

    QSignalSpy lowPower(&manager, &PowerModeManager::systemLowPowerEnabledChanged);
    test.powerSource().setLowPower(true);
    test.powerSource().setLowPower(true);
    TestContext::flushMainQueue();
    EXPECT_EQ(lowPower.count(), 0);

    test.powerSource().setLowPower(false);
    EXPECT_TRUE(manager.systemLowPowerEnabled()); // re-read on the main queue
    TestContext::flushMainQueue();
    EXPECT_EQ(lowPower.count(), 1);
    EXPECT_FALSE(manager.systemLowPowerEnabled());
    EXPECT_EQ(manager.effectiveMode(), PowerMode::powerUser);
    EXPECT_EQ(manager.effectiveSettings(), PowerModeSettings::powerUserDefaults);
}

} // namespace
