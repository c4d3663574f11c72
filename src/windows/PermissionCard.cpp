#include "windows/PermissionCard.h"

#include "design/OrvellaColor.h"
#include "design/SystemSymbol.h"
#include "design/Typography.h"
#include "platform/AppContext.h"
#include "windows/ClampedText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kTileSize = 38;

QString rgba(int r, int g, int b, double a) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(r).arg(g).arg(b).arg(a); }

const QColor kGreen(52, 199, 89);

QString buttonStyle(const QString& text)
{
    QString color = rgba(255, 255, 255, 0.60);
    QString fill = rgba(255, 255, 255, 0.05);
    QString border = rgba(255, 255, 255, 0.10);
    int padX = 10;
    if (text == QLatin1String("Grant")) {
        color = rgba(255, 255, 255, 0.85);
        fill = rgba(255, 255, 255, 0.10);
        border = rgba(255, 255, 255, 0.15);
        padX = 12;
    } else if (text == QLatin1String("Allow")) {
        color = rgba(255, 255, 255, 1.0);
        fill = rgba(kGreen.red(), kGreen.green(), kGreen.blue(), 0.35);
        border = rgba(kGreen.red(), kGreen.green(), kGreen.blue(), 0.50);
        padX = 12;
    }
    return QStringLiteral("QPushButton { color: %1; background: %2; border: 0.5px solid %3; border-radius: 6px;"
                          " padding: 5px %4px; }")
        .arg(color, fill, border)
        .arg(padX);
}

// The filled circle with a check mark, in green at 0.7.
class CheckMark : public QWidget {
public:
    explicit CheckMark(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("checkmark"));
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = kGreen;
        fill.setAlphaF(0.7f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(1, 1, 18, 18));
        SystemSymbol::draw(painter, QStringLiteral("checkmark"), QPointF(10, 10), 10, QFont::Bold,
                           OrvellaColor::windowBase());
    }
};

// The icon tile: the symbol on a soft gradient of its own colour.
class IconTile : public QWidget {
public:
    IconTile(QString icon, QColor color, QWidget* parent)
        : QWidget(parent)
        , icon_(std::move(icon))
        , color_(color)
    {
        setFixedSize(int(kTileSize), int(kTileSize));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor from = color_;
        from.setAlphaF(0.18f);
        QColor to = color_;
        to.setAlphaF(0.08f);
        QLinearGradient gradient(QPointF(0, 0), QPointF(kTileSize, kTileSize));
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(tile, gradient);
        SystemSymbol::draw(painter, icon_, QRectF(rect()).center(), 17, QFont::DemiBold, color_);
    }

private:
    QString icon_;
    QColor color_;
};

} // namespace

PermissionCard::PermissionAction PermissionCard::PermissionAction::grantOnly(std::function<void()> grant)
{
    PermissionAction action;
    action.kind = Kind::grant;
    action.grant = std::move(grant);
    return action;
}

PermissionCard::PermissionAction PermissionCard::PermissionAction::choiceOf(std::function<void()> allow,
                                                                            std::function<void()> deny)
{
    PermissionAction action;
    action.kind = Kind::choice;
    action.allow = std::move(allow);
    action.deny = std::move(deny);
    return action;
}

PermissionCard::PermissionAction PermissionCard::PermissionAction::permissionOf(std::function<bool()> check,
                                                                                std::function<void()> grant)
{
    PermissionAction action;
    action.kind = Kind::permission;
    action.check = std::move(check);
    action.grant = std::move(grant);
    return action;
}

PermissionCard::PermissionAction PermissionCard::PermissionAction::none() { return {}; }

PermissionCard::PermissionCard(QString icon, QColor iconColor, QString title, QString description,
                               PermissionAction action, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , iconColor_(iconColor)
    , title_(std::move(title))
    , description_(std::move(description))
    , action_(std::move(action))
    , hover_(0, [this] { update(); })
    , reveal_(0,
              [this] {
                  setRevealOpacity(reveal_.value());
                  update();
              })
    , controlFade_(1, [this] {
        if (!controlOpacity_ || !actionButton_)
            return;
        // Qt cannot paint nested effects, so a finished fade leaves none behind.
        if (controlFade_.value() >= 1) {
            actionButton_->setGraphicsEffect(nullptr);
            controlOpacity_ = nullptr;
        } else {
            controlOpacity_->setOpacity(controlFade_.value());
        }
    })
{
    setRevealOpacity(0);
    setAttribute(Qt::WA_Hover);

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(14, 13, 14, 13);
    row_->setSpacing(14);
    row_->addWidget(new IconTile(icon_, iconColor_, this), 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // The title wraps rather than run into the control. The description may
    // take a third line: cut at two, the choice cards lose the very facts
    // the choice depends on.
    titleText_ = new ClampedText(title_, Typography::systemFont(13, QFont::DemiBold, QFont()),
                                 OrvellaColor::textPrimary(), 0, this);
    titleText_->setObjectName(QStringLiteral("title"));
    descriptionText_ = new ClampedText(description_, Typography::systemFont(11, QFont::Normal, QFont()),
                                       OrvellaColor::textMuted(), 3, this);
    descriptionText_->setObjectName(QStringLiteral("description"));
    text->addWidget(titleText_);
    text->addWidget(descriptionText_);
    row_->addLayout(text, 1);
    row_->addSpacing(4);
    rebuildActionButton();
}

void PermissionCard::setHovering(bool hovering)
{
    if (isHovering_ == hovering)
        return;
    isHovering_ = hovering;
    hover_.animateTo(hovering ? 1.0 : 0.0, EaseCurve::easeOut(kHoverSeconds));
}

void PermissionCard::setRevealed(bool revealed)
{
    reveal_.animateTo(revealed ? 1.0 : 0.0, EaseCurve::easeOut(kRevealSeconds));
}

QWidget* PermissionCard::button(const QString& text) const
{
    if (!actionButton_)
        return nullptr;
    for (auto* candidate : actionButton_->findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    auto* self = qobject_cast<QPushButton*>(actionButton_);
    return self && self->text() == text ? self : nullptr;
}

bool PermissionCard::showsCheckMark() const
{
    return actionButton_
        && (actionButton_->objectName() == QLatin1String("checkmark")
            || actionButton_->findChild<QWidget*>(QStringLiteral("checkmark")));
}

void PermissionCard::refreshPermissionStatus()
{
    if (action_.kind != PermissionAction::Kind::permission || !action_.check)
        return;
    const bool granted = action_.check();
    if (granted == permissionGranted_)
        return;
    permissionGranted_ = granted;
    rebuildActionButton(kStatusSeconds);
}

QWidget* PermissionCard::makeButton(const QString& text, std::function<void()> press)
{
    auto* button = new QPushButton(text);
    button->setFont(Typography::systemFont(11, QFont::Medium, QFont()));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(text));
    connect(button, &QPushButton::clicked, this, [press = std::move(press)] {
        if (press)
            press();
    });
    return button;
}

void PermissionCard::setRevealOpacity(double opacity)
{
    // Only while fading: an effect left on the card would nest with its
    // controls' own effects, which Qt cannot paint.
    if (opacity >= 1) {
        if (opacity_)
            setGraphicsEffect(nullptr);
        opacity_ = nullptr;
        return;
    }
    if (!opacity_) {
        opacity_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity_);
    }
    opacity_->setOpacity(opacity);
}

void PermissionCard::rebuildActionButton(double fadeSeconds)
{
    controlOpacity_ = nullptr;
    if (actionButton_) {
        row_->removeWidget(actionButton_);
        actionButton_->hide();
        actionButton_->deleteLater();
        actionButton_ = nullptr;
    }
    QWidget* control = nullptr;
    auto rowOf = [this](std::initializer_list<QWidget*> items, int spacing) {
        auto* box = new QWidget(this);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        for (QWidget* item : items)
            layout->addWidget(item, 0, Qt::AlignVCenter);
        return box;
    };
    auto paddedCheck = [&rowOf] {
        QWidget* box = rowOf({new CheckMark(nullptr)}, 0);
        box->layout()->setContentsMargins(0, 0, 4, 0);
        return box;
    };
    auto answered = [this] {
        choiceMade_ = true;
        rebuildActionButton(kChoiceSeconds); // the pressed button goes by deleteLater, after its click
    };
    switch (action_.kind) {
    case PermissionAction::Kind::grant:
        control = makeButton(QStringLiteral("Grant"), action_.grant);
        break;
    case PermissionAction::Kind::choice:
        if (choiceMade_) {
            control = paddedCheck();
        } else {
            control = rowOf({makeButton(QStringLiteral("No thanks"),
                                        [this, answered] {
                                            if (action_.deny)
                                                action_.deny();
                                            answered();
                                        }),
                             makeButton(QStringLiteral("Allow"),
                                        [this, answered] {
                                            if (action_.allow)
                                                action_.allow();
                                            answered();
                                        })},
                            6);
        }
        break;
    case PermissionAction::Kind::permission:
        // No "Change" beside the check mark: there is no settings page here
        // for it to open. For the same reason a permission nobody can grant
        // from here offers no "Grant" either.
        if (permissionGranted_)
            control = paddedCheck();
        else if (action_.grant)
            control = makeButton(QStringLiteral("Grant"), action_.grant);
        break;
    case PermissionAction::Kind::noActionNeeded:
        control = paddedCheck();
        break;
    }
    if (!control)
        return;
    control->setParent(this);
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    actionButton_ = control;
    row_->addWidget(control, 0, Qt::AlignVCenter);
    control->show();
    if (fadeSeconds > 0) {
        controlOpacity_ = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(controlOpacity_);
        controlFade_.set(0);
        controlFade_.animateTo(1, EaseCurve::easeOut(fadeSeconds));
    }
}

void PermissionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, mixColors(OrvellaColor::surface(), OrvellaColor::surfaceHover(), hover_.value()));
}

void PermissionCard::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void PermissionCard::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void PermissionCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshPermissionStatus();
    // Only permission cards have anything to poll.
    if (action_.kind == PermissionAction::Kind::permission && !permissionPoll_.isActive())
        permissionPoll_ = ScheduledTask(
            &AppContext::current().scheduler(),
            AppContext::current().scheduler().every(kPollSeconds, this, [this] { refreshPermissionStatus(); }));
}

void PermissionCard::hideEvent(QHideEvent* event)
{
    // A closed window keeps its cards; they poll again when it shows.
    permissionPoll_.cancel();
    QWidget::hideEvent(event);
}
