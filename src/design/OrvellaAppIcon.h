#pragma once

#include <QImage>
#include <QWidget>

class SoftShadowEffect;

// The application icon as a square view of `size` points, with a green glow
// and a drop shadow that reach outside the square. Without an application
// icon it draws the "waveform" symbol on a surface tile.
class OrvellaAppIcon : public QWidget {
public:
    static constexpr double kDefaultSize = 96;

    explicit OrvellaAppIcon(QWidget* parent = nullptr);
    explicit OrvellaAppIcon(double size, QWidget* parent = nullptr);

    double iconSize() const { return size_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGlow(QPainter& painter, const QRectF& source);

    double size_;
    QImage glow_;
    qreal glowRatio_ = 0;
    double glowMargin_ = 0;
    SoftShadowEffect* effect_;
};
