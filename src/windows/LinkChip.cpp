#include "windows/LinkChip.h"

#include "design/OrvellaColor.h"
#include "design/SystemSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kPadX = 12;
constexpr double kPadY = 6;
constexpr double kSpacing = 5;
constexpr double kSymbolSize = 9;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

LinkChip::LinkChip(QString label, QString systemImage, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , label_(std::move(label))
    , systemImage_(std::move(systemImage))
    , action_(std::move(action))
    , hover_(0, [this] { update(); })
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

void LinkChip::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, EaseCurve::easeOut(kHoverSeconds));
}

QSize LinkChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double width = kPadX * 2 + metrics.horizontalAdvance(label_) + kSpacing + kSymbolSize;
    const double height = kPadY * 2 + metrics.height();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void LinkChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = hover_.value();
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, mixColors(OrvellaColor::surface(), OrvellaColor::surfaceHover(), t));

    const QColor ink = mixColors(OrvellaColor::textSecondary(), OrvellaColor::textPrimary(), t);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(label_);
    const double left = (bounds.width() - (textWidth + kSpacing + kSymbolSize)) / 2;
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(left, 0, textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    SystemSymbol::draw(painter, systemImage_,
                       QPointF(left + textWidth + kSpacing + kSymbolSize / 2, bounds.center().y()), kSymbolSize,
                       QFont::DemiBold, ink);
}

void LinkChip::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void LinkChip::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}
