#include "windows/SettingsWindowController.h"

#include "platform/AppContext.h"

#include <QWidget>

SettingsWindowController& SettingsWindowController::shared()
{
    return AppContext::current().shared<SettingsWindowController>();
}

SettingsWindowController::SettingsWindowController() = default;
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show()
{
    if (!window_) {
        // The settings sections are not part of this build yet.
        window_ = std::make_unique<QWidget>();
        window_->setObjectName(QStringLiteral("settings"));
        window_->resize(640, 480);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
