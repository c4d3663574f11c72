#include "windows/AboutWindowController.h"

#include "platform/AppContext.h"
#include "windows/AboutView.h"
#include "windows/ScreenFit.h"

#include <QWidget>

AboutWindowController& AboutWindowController::shared() { return AppContext::current().shared<AboutWindowController>(); }

AboutWindowController::AboutWindowController() = default;
AboutWindowController::~AboutWindowController() = default;

void AboutWindowController::show()
{
    if (!window_) {
        window_ = ScreenFit::makeWindow(QStringLiteral("about"), QStringLiteral("About Orvella"), new AboutView,
                                        QSize(kWidth, kHeight));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
