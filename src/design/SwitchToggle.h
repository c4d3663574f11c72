#pragma once

#include <QAbstractButton>

// A switch: a capsule track, green when on, with a round knob; dimmed while
// disabled. A click never flips it by itself: it emits clicked() and the
// binding sets the state that its owner then holds.
class SwitchToggle : public QAbstractButton {
public:
    explicit SwitchToggle(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    static void paint(QPainter& painter, const QRectF& track, bool on, bool enabled);

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};
