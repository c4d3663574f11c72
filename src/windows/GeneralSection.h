#pragma once

#include "windows/SettingsPage.h"

#include <QList>

class AudioBridge;
class QPushButton;
class SettingsToggleRow;
class ShortcutRow;

// The General page: start at login, live audio capture, anonymous usage
// data, and the editor of the three global shortcuts. The login and usage
// switches start from the values given when the page is built.
class GeneralSection : public SettingsPage {
public:
    GeneralSection(AudioBridge& audio, bool launchAtLogin, bool analyticsOn, QWidget* parent = nullptr);

    SettingsToggleRow* launchAtLoginRow() const { return launchAtLogin_; }
    SettingsToggleRow* liveAudioRow() const { return liveAudio_; }
    SettingsToggleRow* analyticsRow() const { return analytics_; }
    // In the shortcuts' order.
    const QList<ShortcutRow*>& shortcutRows() const { return shortcutRows_; }
    QPushButton* resetButton() const { return reset_; }

private:
    SettingsToggleRow* launchAtLogin_ = nullptr;
    SettingsToggleRow* liveAudio_ = nullptr;
    SettingsToggleRow* analytics_ = nullptr;
    QList<ShortcutRow*> shortcutRows_;
    QPushButton* reset_ = nullptr;
};
