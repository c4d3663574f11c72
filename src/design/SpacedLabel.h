#pragma once

#include <QColor>
#include <QLabel>

class QTextLayout;

// Centred, wrapped text with extra space between its lines.
class SpacedLabel final : public QLabel {
public:
    SpacedLabel(const QString& text, int pixelSize, const QColor& color, double lineSpacing);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Returns the height; fills `layout` when given.
    double layOut(int width, QTextLayout* target) const;

    QColor color_;
    double lineSpacing_;
};
