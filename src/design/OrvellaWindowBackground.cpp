#include "design/OrvellaWindowBackground.h"

#include "design/OrvellaColor.h"

#include <QPainter>
#include <QRadialGradient>

OrvellaWindowBackground::OrvellaWindowBackground(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void OrvellaWindowBackground::paint(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, OrvellaColor::windowBase());
    // From brand at 0.1 at the start radius to clear at the end radius,
    // centred on the top edge's midpoint.
    const QPointF centre(rect.center().x(), rect.top());
    QRadialGradient glow(centre, kGlowEndRadius);
    QColor start = OrvellaColor::brand();
    start.setAlphaF(0.1f);
    QColor end = start;
    end.setAlphaF(0);
    glow.setColorAt(0, start);
    glow.setColorAt(kGlowStartRadius / kGlowEndRadius, start);
    glow.setColorAt(1, end);
    painter.fillRect(rect, glow);
}

void OrvellaWindowBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect());
}
