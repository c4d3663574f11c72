#include "audio/PowerModeManager.h"
#include "audio/PowerModeSettingsView.h"
#include "audio/PowerModeSettingsWindowController.h"
#include "platform/UserDefaults.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class PowerModeSettingsWindowTest : public ::testing::Test {
protected:
    TestContext test;
    PowerModeManager& manager = PowerModeManager::shared();

    void TearDown() override
    {
        if (auto* live = test.context().find<PowerModeSettingsWindowController::Live>())
            live->controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* window() const
    {
        auto* controller = PowerModeSettingsWindowController::current();
        return controller ? controller->window() : nullptr;
    }
    PowerModeSettingsView* view() const { return window()->findChild<PowerModeSettingsView*>(); }
    QAbstractButton* tab(PowerMode mode) const
    {
        return window()->findChild<QAbstractButton*>(QStringLiteral("tab.") + PowerModes::rawValue(mode));
    }
    QString labelText(const char* name) const
    {
        return window()->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    QAbstractButton* button(const char* name) const
    {
        return window()->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    QComboBox* picker(const char* name) const { return window()->findChild<QComboBox*>(QString::fromLatin1(name)); }
    bool bannerShown() const { return window()->findChild<QWidget*>(QStringLiteral("lowPowerBanner"))->isVisible(); }
    void click(QAbstractButton* target) { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); }

    QJsonObject stored(PowerMode mode)
    {
        const auto bytes = test.context().defaults().data(PowerModeManager::kSettingsKey);
        return QJsonDocument::fromJson(bytes.value_or(QByteArray()))
            .object()
            .value(PowerModes::rawValue(mode))
            .toObject();
    }
    // Which tab says "active".
    std::vector<QString> tabWords() const
    {
        std::vector<QString> words;
        for (PowerMode mode : PowerModes::allCases())
            words.push_back(tab(mode)->accessibleDescription());
        return words;
    }
};

TEST_F(PowerModeSettingsWindowTest, ShowBuildsOneFixedWindowAndBringsItBack)
{
    EXPECT_EQ(PowerModeSettingsWindowController::current(), nullptr);
    PowerModeSettingsWindowController::show();
    auto* controller = PowerModeSettingsWindowController::current();
    ASSERT_NE(controller, nullptr);
    QWidget* first = window();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Power Modes"));
    EXPECT_EQ(first->size(), QSize(480, 540));
    EXPECT_EQ(first->minimumSize(), QSize(480, 540));
    EXPECT_EQ(first->maximumSize(), QSize(480, 540));
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(view()->size(), QSize(480, 540));

    PowerModeSettingsWindowController::show();
    EXPECT_EQ(PowerModeSettingsWindowController::current(), controller);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(test.context().find<PowerModeSettingsWindowController::Live>()->controller.get(), controller);
}

TEST_F(PowerModeSettingsWindowTest, ClosingDropsTheWindowAndTheNextShowStartsAfresh)
{
    manager.setManualMode(PowerMode::lowPower);
    PowerModeSettingsWindowController::show();
    EXPECT_EQ(view()->selectedMode(), PowerMode::lowPower);
    click(tab(PowerMode::powerUser));
    EXPECT_EQ(view()->selectedMode(), PowerMode::powerUser);

    QPointer<QWidget> closed = window();
    closed->close();
    EXPECT_EQ(PowerModeSettingsWindowController::current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());

    PowerModeSettingsWindowController::show();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(view()->selectedMode(), PowerMode::lowPower) << "the manual mode's tab again";
}

TEST_F(PowerModeSettingsWindowTest, SystemLowPowerIsShownAndFollowedLive)
{
    test.powerSource().setLowPower(true);
    TestContext::flushMainQueue();
    manager.setManualMode(PowerMode::powerUser);
    ASSERT_TRUE(manager.systemLowPowerEnabled());
    PowerModeSettingsWindowController::show();

    EXPECT_EQ(view()->selectedMode(), PowerMode::powerUser);
    EXPECT_TRUE(tab(PowerMode::powerUser)->isChecked());
    EXPECT_FALSE(tab(PowerMode::lowPower)->isChecked());
    EXPECT_EQ(tabWords(), (std::vector<QString>{"active", "preset", "preset"}));
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(window()->findChild<QWidget*>(QStringLiteral("lowPowerBanner"))->accessibleName(),
              QStringLiteral("macOS Low Power Mode is on — Low Power is being enforced."));
    EXPECT_EQ(labelText("activeMode"), QStringLiteral("Active mode: Low Power"));

    test.powerSource().setLowPower(false);
    TestContext::flushMainQueue();
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(tabWords(), (std::vector<QString>{"preset", "preset", "active"}));
    EXPECT_EQ(labelText("activeMode"), QStringLiteral("Active mode: Power User"));
    EXPECT_EQ(view()->selectedMode(), PowerMode::powerUser);
}

TEST_F(PowerModeSettingsWindowTest, ATabOnlyChoosesWhatIsEdited)
{
    PowerModeSettingsWindowController::show();
    EXPECT_EQ(view()->selectedMode(), PowerMode::normal);
    const QImage before = ImageProbe::render(*view());

    click(tab(PowerMode::lowPower));
    EXPECT_EQ(view()->selectedMode(), PowerMode::lowPower);
    EXPECT_TRUE(tab(PowerMode::lowPower)->isChecked());
    EXPECT_FALSE(tab(PowerMode::normal)->isChecked());
    EXPECT_EQ(labelText("summary"), PowerModes::summary(PowerMode::lowPower));
    EXPECT_EQ(button("resetButton")->text(), QStringLiteral("Reset Low Power to Defaults"));
    EXPECT_FALSE(button("visualizerToggle")->isChecked());
    EXPECT_FALSE(picker("fpsPicker")->isEnabled());
    EXPECT_EQ(picker("fpsPicker")->currentText(), QStringLiteral("Static"));
    EXPECT_EQ(picker("driftPicker")->currentText(), QStringLiteral("30s"));

    // The mode in force and what is stored stay as they were.
    EXPECT_EQ(manager.manualMode(), PowerMode::normal);
    EXPECT_EQ(manager.effectiveMode(), PowerMode::normal);
    EXPECT_EQ(labelText("activeMode"), QStringLiteral("Active mode: Normal"));
    EXPECT_EQ(tabWords(), (std::vector<QString>{"preset", "active", "preset"}));
    EXPECT_FALSE(test.context().defaults().contains(PowerModeManager::kManualMode));
    EXPECT_FALSE(test.context().defaults().contains(PowerModeManager::kSettingsKey));

    // The selected tab is the brighter plate.
    const QImage after = ImageProbe::render(*view());
    auto plate = [this](const QImage& image, PowerMode mode) {
        QAbstractButton* t = tab(mode);
        return ImageProbe::at(image, QPointF(t->mapTo(view(), QPoint(4, t->height() / 2))));
    };
    EXPECT_GT(plate(after, PowerMode::lowPower).red(), plate(after, PowerMode::normal).red() + 4);
    EXPECT_GT(plate(before, PowerMode::normal).red(), plate(before, PowerMode::lowPower).red() + 4);
}

TEST_F(PowerModeSettingsWindowTest, VisualizerSwitchSavesAndGatesTheRefreshRate)
{
    PowerModeSettingsWindowController::show();
    QAbstractButton* toggle = button("visualizerToggle");
    ASSERT_TRUE(toggle->isChecked());
    ASSERT_TRUE(picker("fpsPicker")->isEnabled());

    click(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(manager.settings().value(QStringLiteral("normal")).visualizerEnabled);
    EXPECT_EQ(stored(PowerMode::normal).value(QStringLiteral("visualizerEnabled")), QJsonValue(false));
    EXPECT_FALSE(picker("fpsPicker")->isEnabled());
    EXPECT_TRUE(picker("driftPicker")->isEnabled());
    EXPECT_FALSE(manager.audioCaptureAllowed()) << "normal is in force";

    click(toggle);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(picker("fpsPicker")->isEnabled());
}

TEST_F(PowerModeSettingsWindowTest, PickersListTheirChoicesAndTheFirstEditStoresEveryMode)
{
    PowerModeSettingsWindowController::show();
    auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(picker("fpsPicker")),
              (QStringList{"Static", "5 fps", "10 fps", "15 fps", "20 fps", "30 fps", "60 fps"}));
    EXPECT_EQ(items(picker("driftPicker")), (QStringList{"5s", "10s", "15s", "30s", "60s"}));
    EXPECT_EQ(picker("fpsPicker")->width(), 110);
    EXPECT_EQ(picker("fpsPicker")->currentText(), QStringLiteral("15 fps"));

    click(tab(PowerMode::powerUser));
    QTest::keyClick(picker("driftPicker"), Qt::Key_Down); // 5s -> 10s
    EXPECT_EQ(picker("driftPicker")->currentText(), QStringLiteral("10s"));
    EXPECT_EQ(manager.settings().value(QStringLiteral("powerUser")), (PowerModeSettings{true, 30, 10}));
    for (PowerMode mode : PowerModes::allCases())
        EXPECT_EQ(stored(mode).size(), 3) << PowerModes::rawValue(mode).toStdString();
    EXPECT_EQ(stored(PowerMode::powerUser).value(QStringLiteral("driftRefreshSeconds")).toInteger(), 10);

    QTest::keyClick(picker("fpsPicker"), Qt::Key_Down); // 30 -> 60 fps
    EXPECT_EQ(manager.settings().value(QStringLiteral("powerUser")).visualizerFPS, 60);
    EXPECT_EQ(manager.settings().value(QStringLiteral("normal")), PowerModeSettings::normalDefaults);
}

TEST_F(PowerModeSettingsWindowTest, AStoredValueOutsideTheChoicesSelectsNothingAndStays)
{
    manager.updateSettings(PowerMode::normal, [](PowerModeSettings& s) {
        s.visualizerFPS = 25;
        s.driftRefreshSeconds = 7;
    });
    PowerModeSettingsWindowController::show();
    EXPECT_EQ(picker("fpsPicker")->currentIndex(), -1);
    EXPECT_EQ(picker("driftPicker")->currentIndex(), -1);
    click(button("visualizerToggle"));
    EXPECT_EQ(manager.settings().value(QStringLiteral("normal")), (PowerModeSettings{false, 25, 7}));
}

TEST_F(PowerModeSettingsWindowTest, ResetRestoresOnlyTheSelectedMode)
{
    manager.updateSettings(PowerMode::normal, [](PowerModeSettings& s) { s.visualizerFPS = 60; });
    manager.updateSettings(PowerMode::powerUser, [](PowerModeSettings& s) {
        s.visualizerEnabled = false;
        s.driftRefreshSeconds = 60;
    });
    PowerModeSettingsWindowController::show();
    click(tab(PowerMode::powerUser));
    EXPECT_FALSE(button("visualizerToggle")->isChecked());
    EXPECT_EQ(picker("driftPicker")->currentText(), QStringLiteral("60s"));

    click(button("resetButton"));
    EXPECT_EQ(manager.settings().value(QStringLiteral("powerUser")), PowerModeSettings::powerUserDefaults);
    EXPECT_EQ(manager.settings().value(QStringLiteral("normal")), (PowerModeSettings{true, 60, 10}));
    EXPECT_EQ(stored(PowerMode::normal).value(QStringLiteral("visualizerFPS")).toInteger(), 60);
    EXPECT_TRUE(button("visualizerToggle")->isChecked());
    EXPECT_EQ(picker("driftPicker")->currentText(), QStringLiteral("5s"));
    EXPECT_EQ(picker("fpsPicker")->currentText(), QStringLiteral("30 fps"));
}

} // namespace
