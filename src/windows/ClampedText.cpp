#include "windows/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int kMinimumWidth = 40;

} // namespace

ClampedText::ClampedText(QString text, QFont font, QColor color, int maxLines, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , color_(color)
    , maxLines_(maxLines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedText::lines(int width) const
{
    if (width < 0)
        width = this->width();
    width = std::max(width, 1);
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines_ > 0 && out.size() == maxLines_ - 1 && line.textStart() + line.textLength() < text_.size()) {
            // The last line allowed, and more text after it: cut what is left.
            const QString rest = text_.mid(line.textStart()).trimmed();
            out.append(QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        QString shown = text_.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        out.append(shown);
    }
    layout.endLayout();
    return out;
}

QRectF ClampedText::textBounds() const
{
    const QFontMetricsF metrics(font());
    const QStringList shown = lines();
    double widest = 0;
    for (const QString& line : shown)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return QRectF(0, 0, widest, shown.size() * metrics.lineSpacing());
}

int ClampedText::heightForWidth(int width) const
{
    return int(std::ceil(lines(width).size() * QFontMetricsF(font()).lineSpacing()));
}

QSize ClampedText::sizeHint() const
{
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_)));
    return QSize(natural, heightForWidth(natural));
}

QSize ClampedText::minimumSizeHint() const { return QSize(kMinimumWidth, heightForWidth(kMinimumWidth)); }

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    const QFontMetricsF metrics(font());
    double y = metrics.ascent();
    for (const QString& line : lines()) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

void ClampedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may need another number of lines.
    if (height() != heightForWidth(width()))
        updateGeometry();
}
