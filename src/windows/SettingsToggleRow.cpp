#include "windows/SettingsToggleRow.h"

#include "design/OrvellaColor.h"
#include "design/SwitchToggle.h"
#include "design/SystemSymbol.h"
#include "design/Typography.h"
#include "windows/SettingsGroup.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr QSize kSwitchSize(32, 18);

QFont titleFont() { return Typography::systemFont(13, QFont::Normal); }

} // namespace

SettingsToggleRow::SettingsToggleRow(QString title, QString symbol, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , symbol_(std::move(symbol))
    , switch_(new SwitchToggle(this))
{
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    switch_->setFixedSize(kSwitchSize);
    switch_->setAccessibleName(title_);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(1);
    line->addWidget(switch_, 0, Qt::AlignVCenter);
    connect(switch_, &QAbstractButton::clicked, this, [this] { Q_EMIT flipped(!isOn()); });
}

bool SettingsToggleRow::isOn() const { return switch_->isChecked(); }

void SettingsToggleRow::setOn(bool on)
{
    switch_->setChecked(on);
    switch_->update();
}

QSize SettingsToggleRow::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const double width = kSymbolWidth + kSymbolGap + metrics.horizontalAdvance(title_) + 16 + kSwitchSize.width();
    const double height = std::max(metrics.height(), double(kSwitchSize.height()) + 2);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize SettingsToggleRow::minimumSizeHint() const { return {kSymbolWidth + kSwitchSize.width(), sizeHint().height()}; }

void SettingsToggleRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor ink = OrvellaColor::textPrimary();
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.4f);
    const double middle = height() / 2.0;
    SystemSymbol::draw(painter, symbol_, QPointF(kSymbolWidth / 2.0, middle), 12, QFont::Normal, ink);
    const double left = kSymbolWidth + kSymbolGap;
    const double right = switch_->geometry().left() - 12;
    painter.setFont(titleFont());
    painter.setPen(ink);
    const QFontMetricsF metrics(titleFont());
    const QString shown = metrics.elidedText(title_, Qt::ElideRight, std::max(0.0, right - left));
    painter.drawText(QRectF(left, 0, std::max(0.0, right - left), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void SettingsToggleRow::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void SettingsToggleRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Like a check box's label, the whole row takes the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && isEnabled())
        switch_->click();
}

void SettingsToggleRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
