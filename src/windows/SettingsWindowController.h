#pragma once

#include <QObject>

#include <memory>

class QWidget;
class SettingsView;

// The settings window, built on first use and kept for the life of the
// process: closing only hides it, and showing it again brings back the same
// window where it was, on the section it showed. GUI thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static SettingsWindowController& shared();
    SettingsWindowController();
    ~SettingsWindowController() override;

    // Brings the window to the front and activates it; the first call builds
    // and centres it.
    void show();
    QWidget* window() const { return window_.get(); }
    SettingsView* view() const { return view_; }

private:
    std::unique_ptr<QWidget> window_;
    SettingsView* view_ = nullptr;
};
