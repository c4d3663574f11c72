#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class PermissionCard;

// The onboarding screen: icon, welcome header, the six permission cards and
// the "Get Started" button.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 760; // at least; more when the texts need it
    static constexpr double kRevealDelaySeconds = 0.05;
    static constexpr double kStaggerSeconds = 0.06;
    static constexpr int kMinimumGapAboveButton = 16;

    explicit OnboardingView(std::function<void()> onComplete, QWidget* parent = nullptr);

    void setOnComplete(std::function<void()> onComplete) { onComplete_ = std::move(onComplete); }
    bool cardsVisible() const { return cardsVisible_; }
    const std::vector<PermissionCard*>& cards() const { return cards_; }
    QWidget* getStartedButton() const { return getStarted_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setCardsVisible(bool visible);

    std::function<void()> onComplete_;
    bool cardsVisible_ = false;
    bool appeared_ = false;
    std::vector<PermissionCard*> cards_;
    QWidget* getStarted_ = nullptr;
};
