#pragma once

#include "design/AnimatedValue.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QWidget>

#include <functional>

class ClampedText;
class QGraphicsOpacityEffect;
class QHBoxLayout;

// One row of the onboarding screen: an icon tile, a title and description,
// and the control that grants, answers or confirms the capability.
class PermissionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPollSeconds = 1.5;
    static constexpr double kHoverSeconds = 0.18;
    static constexpr double kRevealSeconds = 0.35;
    static constexpr double kStatusSeconds = 0.2;
    static constexpr double kChoiceSeconds = 0.35;

    struct PermissionAction {
        enum class Kind { grant, choice, permission, noActionNeeded };
        Kind kind = Kind::noActionNeeded;
        std::function<void()> grant; // grant, permission
        std::function<void()> allow; // choice
        std::function<void()> deny; // choice
        std::function<bool()> check; // permission

        static PermissionAction grantOnly(std::function<void()> grant);
        static PermissionAction choiceOf(std::function<void()> allow, std::function<void()> deny);
        // Without `grant`, the card only shows whether it is granted.
        static PermissionAction permissionOf(std::function<bool()> check, std::function<void()> grant = {});
        static PermissionAction none();
    };

    PermissionCard(QString icon, QColor iconColor, QString title, QString description, PermissionAction action,
                   QWidget* parent = nullptr);

    const QString& icon() const { return icon_; }
    const QColor& iconColor() const { return iconColor_; }
    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    PermissionAction::Kind kind() const { return action_.kind; }

    bool isHovering() const { return isHovering_; }
    bool choiceMade() const { return choiceMade_; }
    bool permissionGranted() const { return permissionGranted_; }
    double hoverProgress() const { return hover_.value(); }
    double revealProgress() const { return reveal_.value(); }
    void setHovering(bool hovering);
    // Shows or hides the card with its ease-out reveal.
    void setRevealed(bool revealed);

    // The trailing control's buttons by their text; none when not shown.
    QWidget* button(const QString& text) const;
    // The trailing control as it stands; none while there is nothing to offer.
    QWidget* control() const { return actionButton_; }
    ClampedText* titleText() const { return titleText_; }
    ClampedText* descriptionText() const { return descriptionText_; }
    bool showsCheckMark() const;

    void refreshPermissionStatus();
    // The 1.5 s poll runs only while the card is on screen.
    bool isPolling() const { return permissionPoll_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The new control fades in over `fadeSeconds` (none: at once).
    void rebuildActionButton(double fadeSeconds = 0);
    void setRevealOpacity(double opacity);
    QWidget* makeButton(const QString& text, std::function<void()> press);

    QString icon_;
    QColor iconColor_;
    QString title_;
    QString description_;
    PermissionAction action_;
    bool isHovering_ = false;
    bool choiceMade_ = false;
    bool permissionGranted_ = false;
    AnimatedValue hover_;
    AnimatedValue reveal_;
    AnimatedValue controlFade_;
    QGraphicsOpacityEffect* controlOpacity_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QHBoxLayout* row_;
    QWidget* actionButton_ = nullptr;
    ClampedText* titleText_ = nullptr;
    ClampedText* descriptionText_ = nullptr;
    ScheduledTask permissionPoll_;
};
