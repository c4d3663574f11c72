#pragma once

#include <QWidget>

// The full-window background: the opaque window base with a soft brand-green
// glow from the top edge. Fills whatever it is given; callers keep it behind
// their content. Takes no pointer events.
class OrvellaWindowBackground : public QWidget {
public:
    static constexpr double kGlowStartRadius = 40;
    static constexpr double kGlowEndRadius = 380;

    explicit OrvellaWindowBackground(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
