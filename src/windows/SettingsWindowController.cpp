#include "windows/SettingsWindowController.h"

#include "platform/AppContext.h"
#include "windows/ScreenFit.h"
#include "windows/SettingsView.h"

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
        view_ = new SettingsView;
        window_ = ScreenFit::makeWindow(QStringLiteral("settings"), QStringLiteral("Orvella Settings"), view_,
                                        QSize(SettingsView::kWidth, SettingsView::kHeight));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
