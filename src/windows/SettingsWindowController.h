#pragma once

#include <QObject>

#include <memory>

class QWidget;

// The settings window, made on first use and kept. GUI thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static SettingsWindowController& shared();
    SettingsWindowController();
    ~SettingsWindowController() override;

    // Brings the window to the front, making it on first use.
    void show();
    QWidget* window() const { return window_.get(); }

private:
    std::unique_ptr<QWidget> window_;
};
