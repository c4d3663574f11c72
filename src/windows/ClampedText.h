#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

// Plain text wrapped at the widget's width, at most `maxLines` lines (0: no
// limit). Text that does not fit ends its last line with "…", cut between
// graphemes. The height follows the width, so layouts give it the lines it
// needs.
class ClampedText : public QWidget {
public:
    ClampedText(QString text, QFont font, QColor color, int maxLines = 0, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    int maxLines() const { return maxLines_; }
    // The lines as drawn at `width` (the current width by default).
    QStringList lines(int width = -1) const;
    // Where the drawn lines' ink lies, in the widget's coordinates.
    QRectF textBounds() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    QColor color_;
    int maxLines_;
};
