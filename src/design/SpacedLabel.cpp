#include "design/SpacedLabel.h"

#include "design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

SpacedLabel::SpacedLabel(const QString& text, int pixelSize, const QColor& color, double lineSpacing)
    : QLabel(text)
    , color_(color)
    , lineSpacing_(lineSpacing)
{
    setTextFormat(Qt::PlainText);
    setFont(Typography::systemFont(pixelSize, QFont::Normal));
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SpacedLabel::heightForWidth(int width) const { return int(std::ceil(layOut(width, nullptr))); }

QSize SpacedLabel::sizeHint() const
{
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {std::min(width, 400), heightForWidth(std::min(width, 400))};
}

QSize SpacedLabel::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 400)}; }

void SpacedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_);
    QTextLayout layout;
    layOut(width(), &layout);
    layout.draw(&painter, QPointF(0, 0));
}

double SpacedLabel::layOut(int width, QTextLayout* target) const
{
    QTextLayout local;
    QTextLayout& layout = target ? *target : local;
    layout.setText(text());
    layout.setFont(font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing_;
    }
    layout.endLayout();
    return std::max(0.0, y - lineSpacing_);
}
