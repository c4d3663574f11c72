#include "windows/AboutWindowController.h"

#include "design/OrvellaColor.h"
#include "platform/AppContext.h"
#include "windows/AboutView.h"
#include "windows/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

AboutWindowController& AboutWindowController::shared() { return AppContext::current().shared<AboutWindowController>(); }

AboutWindowController::AboutWindowController() = default;
AboutWindowController::~AboutWindowController() = default;

void AboutWindowController::show()
{
    if (!window_) {
        window_ = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        window_->setObjectName(QStringLiteral("about"));
        window_->setWindowTitle(QStringLiteral("About Orvella"));
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, OrvellaColor::nsWindowBase());
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        ScreenFit::install(*window_, new AboutView);
        ScreenFit::fit(*window_, QSize(kWidth, kHeight));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
