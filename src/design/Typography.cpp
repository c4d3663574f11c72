#include "design/Typography.h"

#include <QApplication>
#include <QLabel>

QFont Typography::systemFont(int px, QFont::Weight weight) { return systemFont(px, weight, QApplication::font()); }

QFont Typography::systemFont(int px, QFont::Weight weight, QFont base)
{
    base.setPixelSize(px);
    base.setWeight(weight);
    return base;
}

QLabel* Typography::plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* Typography::plainLabel(const QString& text, int px, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    return plainLabel(text, systemFont(px, weight), colour, parent);
}
