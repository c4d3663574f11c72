#pragma once

#include <QObject>
#include <QString>

#include <memory>

class OnboardingView;
class QWidget;

// The first-run permission walkthrough. GUI thread only.
class OnboardingWindowController : public QObject {
    Q_OBJECT
public:
    static inline const QString kCompleteKey = QStringLiteral("orvella_onboarding_complete");
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 760;

    // Opens the walkthrough unless it was completed.
    static void showIfNeeded();
    // Opens it (making the controller when none is live), centred, in front.
    static void show();
    // The live controller, if any.
    static OnboardingWindowController* current();

    OnboardingWindowController();
    ~OnboardingWindowController() override;

    QWidget* window() const { return window_.get(); }
    OnboardingView* view() const { return view_; }

    // Where the one live controller is kept, per application context.
    struct Live {
        std::unique_ptr<OnboardingWindowController> controller;
    };

private:
    std::unique_ptr<QWidget> window_;
    OnboardingView* view_ = nullptr;
};
