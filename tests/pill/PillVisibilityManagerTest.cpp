#include "pill/PillVisibilityManager.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Setter = void (PillVisibilityManager::*)(bool);
using Getter = bool (PillVisibilityManager::*)() const;

struct Switch {
    const char* name;
    QString key;
    Getter get;
    Setter set;
    double width;
};

const Switch kSwitches[] = {
    {"showAlbumArt", PillVisibilityManager::kShowAlbumArtKey, &PillVisibilityManager::showAlbumArt,
     &PillVisibilityManager::setShowAlbumArt, 18},
    {"showVisualizer", PillVisibilityManager::kShowVisualizerKey, &PillVisibilityManager::showVisualizer,
     &PillVisibilityManager::setShowVisualizer, 18},
    {"showTitle", PillVisibilityManager::kShowTitleKey, &PillVisibilityManager::showTitle,
     &PillVisibilityManager::setShowTitle, 61},
    {"showPrevButton", PillVisibilityManager::kShowPrevButtonKey, &PillVisibilityManager::showPrevButton,
     &PillVisibilityManager::setShowPrevButton, 24},
    {"showNextButton", PillVisibilityManager::kShowNextButtonKey, &PillVisibilityManager::showNextButton,
     &PillVisibilityManager::setShowNextButton, 24},
};

struct PillVisibility : ::testing::Test {
    TestContext test;
    UserDefaults& defaults() { return test.context().defaults(); }
};

TEST_F(PillVisibility, AFreshInstallationShowsEverythingAndWritesNothing)
{
    PillVisibilityManager& manager = PillVisibilityManager::shared();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE((manager.*s.get)());
        EXPECT_FALSE(defaults().contains(s.key));
        EXPECT_EQ(s.key, QStringLiteral("orvella.pill.") + QLatin1String(s.name));
    }
    EXPECT_DOUBLE_EQ(manager.preferredPillWidth(), 185);
}

TEST_F(PillVisibility, StoredValuesAreReadAndAnythingButABooleanCountsAsOn)
{
    defaults().setBool(PillVisibilityManager::kShowTitleKey, false);
    defaults().setString(PillVisibilityManager::kShowAlbumArtKey, QStringLiteral("false"));
    defaults().setInteger(PillVisibilityManager::kShowVisualizerKey, 0);
    defaults().setBool(PillVisibilityManager::kShowNextButtonKey, true);
    PillVisibilityManager& manager = PillVisibilityManager::shared();
    EXPECT_FALSE(manager.showTitle());
    EXPECT_TRUE(manager.showAlbumArt());
    EXPECT_TRUE(manager.showVisualizer());
    EXPECT_TRUE(manager.showNextButton());
    EXPECT_TRUE(manager.showPrevButton());
    // Reading did not rewrite the odd values.
    EXPECT_EQ(defaults().string(PillVisibilityManager::kShowAlbumArtKey), QStringLiteral("false"));
}

TEST_F(PillVisibility, WidthAddsEachShownElementToThePlayButtonAndPadding)
{
    PillVisibilityManager& manager = PillVisibilityManager::shared();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        (manager.*s.set)(false);
        EXPECT_DOUBLE_EQ(manager.preferredPillWidth(), 185 - s.width);
        (manager.*s.set)(true);
    }
    manager.setShowTitle(false);
    EXPECT_DOUBLE_EQ(manager.preferredPillWidth(), 124);
    manager.setShowTitle(true);
    for (Setter set : {&PillVisibilityManager::setShowAlbumArt, &PillVisibilityManager::setShowVisualizer,
                       &PillVisibilityManager::setShowPrevButton, &PillVisibilityManager::setShowNextButton})
        (manager.*set)(false);
    EXPECT_DOUBLE_EQ(manager.preferredPillWidth(), 101);
    manager.setShowTitle(false);
    EXPECT_DOUBLE_EQ(manager.preferredPillWidth(), 40);
}

TEST_F(PillVisibility, EveryAssignmentAnnouncesBeforeStoringThenPersistsAlsoTheSameValue)
{
    PillVisibilityManager& manager = PillVisibilityManager::shared();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        std::vector<bool> seenBefore;
        auto connection = QObject::connect(&manager, &PillVisibilityManager::aboutToChange,
                                           [&] { seenBefore.push_back((manager.*s.get)()); });
        (manager.*s.set)(false);
        EXPECT_EQ(seenBefore, std::vector<bool>{true}); // announced while the old value still stood
        EXPECT_EQ(defaults().boolValue(s.key), false);

        defaults().remove(s.key);
        (manager.*s.set)(false); // the same value again
        EXPECT_EQ(seenBefore.size(), 2u);
        EXPECT_EQ(defaults().boolValue(s.key), false);
        QObject::disconnect(connection);
        (manager.*s.set)(true);
    }
}

TEST_F(PillVisibility, EachSwitchHasItsOwnSignalCarryingTheStoredValue)
{
    PillVisibilityManager& manager = PillVisibilityManager::shared();
    QSignalSpy title(&manager, &PillVisibilityManager::showTitleChanged);
    QSignalSpy art(&manager, &PillVisibilityManager::showAlbumArtChanged);
    bool storedWhenAnnounced = true;
    QObject::connect(&manager, &PillVisibilityManager::showTitleChanged,
                     [&] { storedWhenAnnounced = manager.showTitle(); });
    manager.setShowTitle(false);
    ASSERT_EQ(title.count(), 1);
    EXPECT_FALSE(title.at(0).at(0).toBool());
    EXPECT_FALSE(storedWhenAnnounced);
    EXPECT_EQ(art.count(), 0);
}

TEST_F(PillVisibility, ChoicesSurviveARestart)
{
    PillVisibilityManager::shared().setShowPrevButton(false);
    PillVisibilityManager::shared().setShowVisualizer(false);
    defaults().flush();
    UserDefaults reread(defaults().filePath());
    EXPECT_EQ(reread.boolValue(PillVisibilityManager::kShowPrevButtonKey), false);
    EXPECT_EQ(reread.boolValue(PillVisibilityManager::kShowVisualizerKey), false);
}

} // namespace
