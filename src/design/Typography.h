#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The text pieces the views share: fonts at a pixel size and plain-text
// labels in one colour.
namespace Typography {

// The application font at a pixel size and weight.
QFont systemFont(int px, QFont::Weight weight);
// `base` at a pixel size and weight. A default QFont() as the base leaves
// everything else unresolved, so it follows the widget or painter it is set on.
QFont systemFont(int px, QFont::Weight weight, QFont base);

// A plain-text label in `colour` (the palette's window text).
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
QLabel* plainLabel(const QString& text, int px, QFont::Weight weight, const QColor& colour, QWidget* parent = nullptr);

} // namespace Typography
