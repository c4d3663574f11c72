#include "windows/OnboardingWindowController.h"

#include "platform/AppContext.h"
#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"
#include "windows/OnboardingView.h"
#include "windows/ScreenFit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

void centre(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

StoredSetting<bool> completed()
{
    return StoredSetting<bool>(AppContext::current().defaults(), OnboardingWindowController::kCompleteKey, false);
}

} // namespace

void OnboardingWindowController::showIfNeeded()
{
    if (!completed().value())
        show();
}

void OnboardingWindowController::show()
{
    Live& live = AppContext::current().shared<Live>();
    if (!live.controller)
        live.controller = std::make_unique<OnboardingWindowController>();
    QWidget& window = *live.controller->window_;
    // The screen may have changed since the last opening.
    ScreenFit::fit(window, live.controller->view_->size());
    centre(window);
    window.show();
    window.raise();
    window.activateWindow();
}

OnboardingWindowController* OnboardingWindowController::current()
{
    Live* live = AppContext::current().find<Live>();
    return live ? live->controller.get() : nullptr;
}

OnboardingWindowController::OnboardingWindowController()
    : window_(std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint))
{
    window_->setObjectName(QStringLiteral("onboarding"));
    window_->setWindowTitle(QStringLiteral("Welcome to Orvella"));
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1.0f));
    window_->setPalette(palette);
    window_->setAutoFillBackground(true);

    QPointer<OnboardingWindowController> self(this);
    auto onComplete = [self] {
        if (!self)
            return;
        completed().store(true);
        self->window_->close();
        // Dropping the owner from inside its own view's click: let the click finish first.
        Live& live = AppContext::current().shared<Live>();
        if (live.controller.get() == self.data())
            live.controller.release()->deleteLater();
    };
    view_ = new OnboardingView(onComplete);
    ScreenFit::install(*window_, view_);
    ScreenFit::fit(*window_, view_->size());
    centre(*window_);
}

OnboardingWindowController::~OnboardingWindowController() = default;
