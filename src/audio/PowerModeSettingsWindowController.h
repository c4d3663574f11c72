#pragma once

#include <QObject>

#include <memory>

class QWidget;

// Owns the one "Power Modes" window while it is open. Closing it drops the
// controller; the next show() builds a new window and view. GUI thread only.
class PowerModeSettingsWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 540;

    // Brings the window to the front, building it when none is open.
    static void show();
    // The live controller, if a window is open.
    static PowerModeSettingsWindowController* current();

    PowerModeSettingsWindowController();
    ~PowerModeSettingsWindowController() override;

    QWidget* window() const { return window_.get(); }

    // Where the live controller is kept, per application context.
    struct Live {
        std::unique_ptr<PowerModeSettingsWindowController> controller;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    std::unique_ptr<QWidget> window_;
};
