#include "design/ThemeManager.h"
#include "platform/AppContext.h"
#include "platform/UserDefaults.h"
#include "support/TestContext.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QImage solid(const QColor& color, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

struct Themes : ::testing::Test {
    TestContext test;

    ThemeManager& manager() { return ThemeManager::shared(); }
    // Lets queued extractions finish and land on the main queue.
    void settle()
    {
        manager().drainExtraction();
        TestContext::flushMainQueue();
    }
};

} // namespace

TEST(OrvellaTheme, RawValuesNamesAndFixedTints)
{
    EXPECT_EQ(OrvellaThemes::allCases().size(), 6);
    for (OrvellaTheme theme : OrvellaThemes::allCases())
        EXPECT_EQ(OrvellaThemes::fromRawValue(OrvellaThemes::rawValue(theme)), theme);
    EXPECT_FALSE(OrvellaThemes::fromRawValue(QStringLiteral("Classic")).has_value());
    EXPECT_EQ(OrvellaThemes::displayName(OrvellaTheme::albumArt), QStringLiteral("Album Art"));
    EXPECT_EQ(OrvellaThemes::staticTint(OrvellaTheme::midnight), QColor::fromRgbF(0, 0, 0));
    EXPECT_FALSE(OrvellaThemes::staticTint(OrvellaTheme::classic).has_value());
}

TEST(ThemeStart, StoredModeOfTheWrongKindOrUnknownStartsClassic)
{
    for (const QVariant& stored : {QVariant(), QVariant(QStringLiteral("neon")), QVariant(3), QVariant(true)}) {
        TestContext fresh;
        if (stored.isValid())
            fresh.context().defaults().setValue(ThemeManager::kModeKey, stored);
        EXPECT_EQ(ThemeManager::shared().mode(), OrvellaTheme::classic) << stored.toString().toStdString();
        EXPECT_FALSE(ThemeManager::shared().tint().has_value());
    }
}

TEST_F(Themes, StoredModeIsRestoredAndItsTintComputedAtStart)
{
    test.context().defaults().setString(ThemeManager::kModeKey, QStringLiteral("warmth"));
    EXPECT_EQ(manager().mode(), OrvellaTheme::warmth);
    EXPECT_EQ(manager().tint(), QColor::fromRgbF(0.85f, 0.48f, 0.30f));
}

TEST_F(Themes, SetModeComparesButAssignmentAlwaysRecomputes)
{
    QSignalSpy tints(&manager(), &ThemeManager::tintChanged);
    manager().setMode(OrvellaTheme::midnight);
    EXPECT_EQ(manager().tint(), QColor::fromRgbF(0, 0, 0));
    EXPECT_EQ(test.context().defaults().string(ThemeManager::kModeKey), QStringLiteral("midnight"));
    EXPECT_EQ(tints.count(), 1);

    test.context().defaults().remove(ThemeManager::kModeKey);
    manager().setMode(OrvellaTheme::midnight);
    EXPECT_EQ(tints.count(), 1);
    EXPECT_FALSE(test.context().defaults().contains(ThemeManager::kModeKey));

    manager().setModeProperty(OrvellaTheme::midnight);
    EXPECT_EQ(tints.count(), 2);
    EXPECT_EQ(test.context().defaults().string(ThemeManager::kModeKey), QStringLiteral("midnight"));

    manager().setMode(OrvellaTheme::classic);
    EXPECT_FALSE(manager().tint().has_value());
}

TEST(AlbumArtTint, TableOfCovers)
{
    struct Case {
        const char* name;
        QColor cover;
        double hue; // degrees; -1: any
        double saturation;
        double brightness;
    };
    const std::vector<Case> cases = {
        {"grey", QColor(128, 128, 128), 0, 0.45, 0.577}, {"dark grey", QColor(40, 40, 40), 0, 0.45, 0.55},
        {"white", QColor(255, 255, 255), 0, 0.45, 0.78}, {"black", QColor(0, 0, 0), 0, 0.45, 0.55},
        {"red", QColor(255, 0, 0), 0, 1.0, 0.78},        {"muted blue", QColor(80, 100, 160), 225, 0.8, 0.72},
        {"olive", QColor(128, 128, 0), 60, 1.0, 0.577},
    };
    for (const Case& c : cases) {
        const std::optional<QColor> tint = ThemeManager::extractTint(solid(c.cover));
        ASSERT_TRUE(tint.has_value()) << c.name;
        const QColor hsv = tint->toHsv();
        EXPECT_NEAR(std::max(0.0, double(hsv.hsvHueF())) * 360, c.hue, 1.5) << c.name;
        EXPECT_NEAR(hsv.hsvSaturationF(), c.saturation, 0.01) << c.name;
        EXPECT_NEAR(hsv.valueF(), c.brightness, 0.01) << c.name;
        EXPECT_EQ(tint->alphaF(), 1.0f) << c.name;
    }
    // Half red, half blue averages to a purple.
    QImage halves = solid(Qt::red, QSize(10, 10));
    for (int y = 5; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            halves.setPixelColor(x, y, Qt::blue);
    EXPECT_NEAR(ThemeManager::extractTint(halves)->toHsv().hsvHueF() * 360, 300, 1.5);
    EXPECT_FALSE(ThemeManager::extractTint(QImage()).has_value());
}

TEST_F(Themes, AlbumArtTintIsComputedOffTheGuiThreadAndAppliedLater)
{
    manager().setMode(OrvellaTheme::albumArt);
    EXPECT_FALSE(manager().tint().has_value());
    manager().updateArtwork(solid(Qt::red));
    // The tint stays as it was until the colour arrives on the main queue.
    EXPECT_FALSE(manager().tint().has_value());
    settle();
    ASSERT_TRUE(manager().tint().has_value());
    EXPECT_NEAR(manager().tint()->toHsv().valueF(), 0.78, 0.01);
}

TEST_F(Themes, LaterNoArtworkWinsOverATintStillBeingComputed)
{
    manager().setMode(OrvellaTheme::albumArt);
    manager().updateArtwork(solid(Qt::red));
    manager().updateArtwork(std::nullopt);
    settle();
    EXPECT_FALSE(manager().tint().has_value());

    // Quick changes: the last artwork's colour is the one left.
    manager().updateArtwork(solid(Qt::red));
    manager().updateArtwork(solid(Qt::blue));
    settle();
    EXPECT_NEAR(manager().tint()->toHsv().hsvHueF() * 360, 240, 1.5);
}

TEST_F(Themes, LeavingAlbumArtDropsThePendingResultAndReturningComputesTheRememberedArtwork)
{
    manager().setMode(OrvellaTheme::albumArt);
    manager().updateArtwork(solid(Qt::red));
    manager().setMode(OrvellaTheme::classic);
    settle();
    EXPECT_FALSE(manager().tint().has_value());

    // Artwork handed in under another theme is remembered.
    manager().updateArtwork(solid(Qt::green));
    settle();
    EXPECT_FALSE(manager().tint().has_value());
    manager().setMode(OrvellaTheme::albumArt);
    settle();
    EXPECT_NEAR(manager().tint()->toHsv().hsvHueF() * 360, 120, 1.5);
}

TEST_F(Themes, UndecodableArtworkGivesNoTint)
{
    manager().setMode(OrvellaTheme::albumArt);
    manager().updateArtwork(solid(Qt::red));
    settle();
    ASSERT_TRUE(manager().tint().has_value());
    manager().updateArtwork(QImage::fromData(QByteArray("not an image")));
    settle();
    EXPECT_FALSE(manager().tint().has_value());
}
