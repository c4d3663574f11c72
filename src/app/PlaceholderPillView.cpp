#include "app/PlaceholderPillView.h"

#include <QPainter>
#include <QPainterPath>

PlaceholderPillView::PlaceholderPillView(NowPlayingService* service, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (service) {
        title_ = service->title();
        connect(service, &NowPlayingService::titleChanged, this, &PlaceholderPillView::setTitle);
    }
}

void PlaceholderPillView::setTitle(const QString& title)
{
    title_ = title;
    update();
}

void PlaceholderPillView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(18, 18, 20));
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 11, 11);
    painter.fillPath(pill, QColor(44, 44, 48));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 240));
    // Plain text only: a title is never markup.
    const QString shown = painter.fontMetrics().elidedText(title_, Qt::ElideRight, width() - 24);
    painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, shown);
}
