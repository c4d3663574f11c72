#include "design/OrvellaPrimaryButton.h"

#include "design/OrvellaColor.h"
#include "design/Painting.h"
#include "design/SoftShadowEffect.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The small indeterminate spinner, scaled to 0.8.
constexpr double kSpinnerDiameter = 16 * 0.8;
constexpr int kSpinnerSpokes = 12;
constexpr double kSpinnerTurnSeconds = 1.0;

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return font;
}

} // namespace

OrvellaPrimaryButton::OrvellaPrimaryButton(std::optional<QString> label, bool showProgress, Tone tone,
                                           std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , label_(std::move(label))
    , showProgress_(showProgress)
    , tone_(tone)
    , action_(std::move(action))
    , hover_(0,
             [this] {
                 applyShadow();
                 update();
             })
    , spinner_([this](double) { update(); })
    , effect_(new SoftShadowEffect(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    if (label_)
        setAccessibleName(*label_);
    setGraphicsEffect(effect_);
    applyShadow();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

OrvellaPrimaryButton::OrvellaPrimaryButton(std::optional<QString> label, std::function<void()> action, QWidget* parent)
    : OrvellaPrimaryButton(std::move(label), false, Tone::brand, std::move(action), parent)
{}

double OrvellaPrimaryButton::shadowRadius() const { return mixValues(12, 18, hover_.value()); }
QPointF OrvellaPrimaryButton::shadowOffset() const { return {0, mixValues(4, 6, hover_.value())}; }
double OrvellaPrimaryButton::scale() const { return mixValues(1.0, 1.005, hover_.value()); }

QColor OrvellaPrimaryButton::shadowColor() const
{
    switch (tone_) {
    case Tone::brand:
        return withOpacity(OrvellaColor::brand(), 0.35);
    case Tone::muted:
        return Qt::transparent;
    case Tone::glass:
        return Painting::black(0.18);
    }
    return Qt::transparent;
}

QSize OrvellaPrimaryButton::sizeHint() const
{
    const double caption = label_ ? QFontMetricsF(captionFont(font())).horizontalAdvance(*label_) : 0;
    return {int(std::ceil(caption)) + 48, int(kHeight)};
}

QSize OrvellaPrimaryButton::minimumSizeHint() const { return {0, int(kHeight)}; }

void OrvellaPrimaryButton::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, EaseCurve::easeOut(kHoverSeconds));
}

void OrvellaPrimaryButton::applyShadow() { effect_->setShadow(shadowColor(), shadowRadius(), shadowOffset()); }

void OrvellaPrimaryButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void OrvellaPrimaryButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void OrvellaPrimaryButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void OrvellaPrimaryButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

void OrvellaPrimaryButton::updateSpinner()
{
    // The spinner turns only while it can be seen.
    if (showProgress_ && isVisible())
        spinner_.start();
    else
        spinner_.stop();
}

void OrvellaPrimaryButton::paintSpinner(QPainter& painter, const QRectF& bar) const
{
    const double phase = std::fmod(AnimationDriver::shared().now() / kSpinnerTurnSeconds, 1.0);
    const int lead = int(phase * kSpinnerSpokes) % kSpinnerSpokes;
    const double radius = kSpinnerDiameter / 2;
    QPen pen(Qt::white);
    pen.setWidthF(kSpinnerDiameter * 0.09);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.translate(bar.center());
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        // The leading spoke is brightest; the ones behind it fade.
        const int behind = (lead - i + kSpinnerSpokes) % kSpinnerSpokes;
        pen.setColor(Painting::white(1.0 - 0.75 * behind / double(kSpinnerSpokes - 1)));
        painter.setPen(pen);
        const double angle = 2 * M_PI * i / kSpinnerSpokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * radius * 0.5, direction * radius);
    }
    painter.restore();
}

void OrvellaPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF full(0, 0, width(), height());
    const double factor = scale();
    painter.translate(full.center());
    painter.scale(factor, factor);
    painter.translate(-full.center());

    const QPainterPath shape = Painting::continuousRoundedRect(full, kCornerRadius);
    QColor caption;
    switch (tone_) {
    case Tone::brand:
        painter.fillPath(
            shape, Painting::verticalGradient(full, {{0, OrvellaColor::brand()}, {1, OrvellaColor::brandDeep()}}));
        Painting::strokeInnerBorder(
            painter, [](const QRectF& r) { return Painting::continuousRoundedRect(r, kCornerRadius); }, full, 0.5,
            Painting::white(0.18));
        caption = Qt::white;
        break;
    case Tone::muted:
        painter.fillPath(shape, OrvellaColor::surface());
        caption = Painting::white(0.55);
        break;
    case Tone::glass:
        painter.fillPath(shape, OrvellaColor::surfaceHover());
        caption = Painting::white(0.85);
        break;
    }

    if (showProgress_) {
        paintSpinner(painter, full);
    } else if (label_) {
        painter.setFont(captionFont(font()));
        painter.setPen(caption);
        painter.drawText(full, Qt::AlignCenter | Qt::TextSingleLine, *label_);
    }
}
