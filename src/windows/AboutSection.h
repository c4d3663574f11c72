#pragma once

#include "windows/ApplicationVersion.h"
#include "windows/SettingsPage.h"

class QLabel;
class QPushButton;

// The About page: the program's identity and version, the permission
// walkthrough again, and a check for updates the user asks for.
class AboutSection : public SettingsPage {
public:
    explicit AboutSection(ApplicationVersion version, QWidget* parent = nullptr);

    const ApplicationVersion& version() const { return version_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QPushButton* setupPermissionsButton() const { return setupPermissions_; }
    QPushButton* checkForUpdatesButton() const { return checkForUpdates_; }

private:
    ApplicationVersion version_;
    QLabel* versionLabel_ = nullptr;
    QPushButton* setupPermissions_ = nullptr;
    QPushButton* checkForUpdates_ = nullptr;
};
