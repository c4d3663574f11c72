#include "audio/PowerModeSettingsWindowController.h"

#include "audio/PowerModeSettingsView.h"
#include "design/WindowBackdrop.h"
#include "platform/AppContext.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PowerModeSettingsWindowController::show()
{
    Live& live = AppContext::current().shared<Live>();
    if (!live.controller)
        live.controller = std::make_unique<PowerModeSettingsWindowController>();
    QWidget& window = *live.controller->window_;
    window.show();
    window.raise();
    window.activateWindow();
}

PowerModeSettingsWindowController* PowerModeSettingsWindowController::current()
{
    Live* live = AppContext::current().find<Live>();
    return live ? live->controller.get() : nullptr;
}

PowerModeSettingsWindowController::PowerModeSettingsWindowController()
    : window_(std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint))
{
    QWidget& window = *window_;
    window.setObjectName(QStringLiteral("powerModes"));
    window.setWindowTitle(QStringLiteral("Power Modes"));
    // Kept until its controller goes, not deleted by the close itself.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f));
    palette.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    installLiquidGlassBackdrop(window, new PowerModeSettingsView);
    window.installEventFilter(this);
}

PowerModeSettingsWindowController::~PowerModeSettingsWindowController() = default;

bool PowerModeSettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.get() && event->type() == QEvent::Close)
        windowWillClose();
    return QObject::eventFilter(watched, event);
}

void PowerModeSettingsWindowController::windowWillClose()
{
    Live* live = AppContext::exists() ? AppContext::current().find<Live>() : nullptr;
    if (!live || live->controller.get() != this)
        return;
    // The close is still being delivered to the window: drop the controller
    // (and the window with it) once that is over.
    live->controller.release()->deleteLater();
}
