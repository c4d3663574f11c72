#include "windows/OnboardingWindowController.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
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

} // namespace

void OnboardingWindowController::showIfNeeded()
{
    if (!AppContext::current().defaults().boolValue(kCompleteKey).value_or(false))
        show();
}

void OnboardingWindowController::show()
{
    Live& live = AppContext::current().shared<Live>();
    if (!live.controller)
        live.controller = std::make_unique<OnboardingWindowController>();
    QWidget& window = *live.controller->window_;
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
    : window_(std::make_unique<QWidget>())
{
    // The walkthrough's pages are not part of this build yet.
    window_->setObjectName(QStringLiteral("onboarding"));
    window_->resize(520, 560);
}

OnboardingWindowController::~OnboardingWindowController() = default;
