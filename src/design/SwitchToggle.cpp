#include "design/SwitchToggle.h"

#include "design/Painting.h"

#include <QPainter>

namespace {

const QColor kSystemGreen(48, 209, 88);

} // namespace

SwitchToggle::SwitchToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const { return {38, 22}; }

void SwitchToggle::paint(QPainter& painter, const QRectF& track, bool on, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled switch keeps showing its value, only fainter.
    painter.setOpacity(painter.opacity() * (enabled ? 1.0 : 0.45));
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? kSystemGreen : Painting::white(0.18));
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = on ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    painter.restore();
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0.5, 0.5, width() - 1.0, height() - 1.0), isChecked(), isEnabled());
}
