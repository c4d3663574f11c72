#include "panels/TransportButton.h"

#include "design/Painting.h"
#include "design/SystemSymbol.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const Spring kHoverSpring{0.28, 0.72, 0};
const Spring kPressSpring{0.18, 0.65, 0};
const AnimationCurve kSymbolFade = EaseCurve::easeInOut(0.2);

} // namespace

TransportButton::TransportButton(Style style, QString symbol, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , style_(style)
    , symbol_(std::move(symbol), [this] { update(); })
    , action_(std::move(action))
    , hover_(0, [this] { update(); })
    , press_(0, [this] { update(); })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

QSize TransportButton::sizeHint() const
{
    const int side = int(std::ceil(style_.diameter + 2 * kReach));
    return QSize(side, side);
}

QRectF TransportButton::discRect() const
{
    const QPointF centre = QRectF(rect()).center();
    const double radius = style_.diameter / 2;
    return QRectF(centre.x() - radius, centre.y() - radius, style_.diameter, style_.diameter);
}

void TransportButton::setSymbol(const QString& symbol)
{
    if (symbol == symbol_.current())
        return;
    symbol_.replace(symbol, kSymbolFade);
    update();
}

void TransportButton::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    hover_.moveTo(hovered ? 1 : 0, kHoverSpring);
}

void TransportButton::setPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    press_.moveTo(pressed ? 1 : 0, kPressSpring);
}

void TransportButton::reportHover(bool inside)
{
    if (inside == pointerInside_)
        return;
    pointerInside_ = inside;
    if (onHoverReport)
        onHoverReport(inside);
    else
        setHovered(inside);
}

void TransportButton::reportPress(bool pressing)
{
    pressing_ = pressing;
    if (onPressReport)
        onPressReport(pressing);
    else
        setPressed(pressing);
}

void TransportButton::pointerAt(QPointF position) { reportHover(discRect().contains(position)); }

void TransportButton::mousePressEvent(QMouseEvent* event)
{
    pointerAt(event->position());
    if (event->button() != Qt::LeftButton || !discRect().contains(event->position())) {
        event->ignore();
        return;
    }
    reportPress(true);
}

void TransportButton::mouseMoveEvent(QMouseEvent* event)
{
    pointerAt(event->position());
    if (pressing_)
        reportPress(true);
}

void TransportButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressing_)
        return;
    const bool inside = discRect().contains(event->position());
    reportPress(false);
    pointerAt(event->position());
    if (inside && action_) {
        // A copy: the action may close the panel that holds this button.
        const std::function<void()> run = action_;
        run();
    }
}

void TransportButton::leaveEvent(QEvent*) { reportHover(false); }

void TransportButton::paintEvent(QPaintEvent*)
{
    symbol_.settle();
    const double h = std::clamp(hover_.value(), 0.0, 1.0);
    const double p = std::clamp(press_.value(), 0.0, 1.0);
    const double hoverScale = mixValues(1.0, kHoverScale, hover_.value());
    const double scale = mixValues(hoverScale, kPressScale, press_.value());
    const double fill = style_.baseFillOpacity + 0.1 * h + 0.05 * p;
    const double ringOpacity = mixValues(style_.big ? 0.18 : 0.1, 0.3, h);
    const double ringWidth = mixValues(0.5, 0.8, h);
    const double symbolOpacity = mixValues(0.92, 1.0, h);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = discRect();
    const QPointF centre = disc.center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const auto content = [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setPen(Qt::NoPen);
        layer.setBrush(Painting::white(fill));
        layer.drawEllipse(disc);
        Painting::strokeInnerBorder(layer, Painting::circle, disc, ringWidth, Painting::white(ringOpacity));
        const QColor color = Painting::white(symbolOpacity);
        if (const auto& outgoing = symbol_.outgoing()) {
            QColor fading = color;
            fading.setAlphaF(float(color.alphaF() * symbol_.outgoingOpacity()));
            SystemSymbol::draw(layer, *outgoing, centre, style_.symbolSize, QFont::DemiBold, fading);
        }
        QColor incoming = color;
        incoming.setAlphaF(float(color.alphaF() * symbol_.incomingOpacity()));
        SystemSymbol::draw(layer, symbol_.current(), centre, style_.symbolSize, QFont::DemiBold, incoming);
    };
    // The glow fades with the hover.
    Painting::drawWithShadow(painter, disc.adjusted(-2, -2, 2, 2), Painting::white(0.18 * h), h > 0 ? 10 : 0, QPointF(),
                             content);
}
