#pragma once

#include "audio/PowerMode.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class OrvellaWindowBackground;
class PowerModeManager;
class QAbstractButton;
class QComboBox;
class QLabel;

// The content of the "Power Modes" window: one tab per mode, the selected
// mode's settings (edited and saved at once) and a reset for that mode. The
// tabs only choose what is edited; they never change the mode in force.
class PowerModeSettingsView : public QWidget {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 540;

    explicit PowerModeSettingsView(QWidget* parent = nullptr);

    PowerMode selectedMode() const { return selectedMode_; }
    // The selected mode's stored settings, or its defaults.
    PowerModeSettings effectiveBeingEdited() const;

    static const QList<std::int64_t>& fpsChoices();
    static const QList<std::int64_t>& driftChoices();
    static QString fpsChoiceText(std::int64_t fps);
    static QString driftChoiceText(std::int64_t seconds);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader(class QVBoxLayout* column);
    void buildModeTabs(QVBoxLayout* column);
    void buildSettingsForm(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);
    QWidget* settingRow(const QString& title, const QString& subtitle, QWidget* right);
    void selectMode(PowerMode mode);
    void render();

    void setVisualizerEnabled(bool enabled);
    void setFps(std::int64_t fps);
    void setDrift(std::int64_t seconds);

    QPointer<PowerModeManager> manager_;
    PowerMode selectedMode_ = PowerMode::normal;

    OrvellaWindowBackground* background_ = nullptr;
    QWidget* lowPowerBanner_ = nullptr;
    QList<QAbstractButton*> tabs_;
    QLabel* summary_ = nullptr;
    QAbstractButton* visualizerToggle_ = nullptr;
    QComboBox* fpsPicker_ = nullptr;
    QComboBox* driftPicker_ = nullptr;
    QAbstractButton* resetButton_ = nullptr;
    QLabel* activeModeLabel_ = nullptr;
};
