#include "windows/SettingsWindowController.h"

#include "design/OrvellaColor.h"
#include "platform/AppContext.h"
#include "windows/ScreenFit.h"
#include "windows/SettingsView.h"

#include <QGuiApplication>
#include <QScreen>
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
        // Titled and closable; neither resizable nor minimisable.
        window_ = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        window_->setObjectName(QStringLiteral("settings"));
        window_->setWindowTitle(QStringLiteral("Orvella Settings"));
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, OrvellaColor::nsWindowBase());
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        view_ = new SettingsView;
        ScreenFit::install(*window_, view_);
        ScreenFit::fit(*window_, QSize(SettingsView::kWidth, SettingsView::kHeight));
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
