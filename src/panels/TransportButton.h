#pragma once

#include "design/AnimatedValue.h"
#include "design/Crossfade.h"

#include <QString>
#include <QWidget>

#include <functional>

// A round transport button (previous, play/pause, next) of the floating
// panels: a symbol on a faint white disc with a thin ring, lighter, larger
// and glowing while hovered, smaller while pressed, its symbol cross-fading
// when it changes. The action runs on a click: a press and a release inside
// the disc. The widget is larger than the disc by kReach on every side, for
// the glow and the hover scale; the pointer counts only over the disc.
//
// Hover and press looks are set by the owner (setHovered, setPressed) from
// the pointer reports, so that a row of buttons can decide which one looks
// hovered when reports cross; without report handlers a button follows its
// own pointer.
class TransportButton : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double symbolSize = 18;
        double diameter = 44;
        double baseFillOpacity = 0.08;
        bool big = false; // a brighter ring at rest
    };

    static constexpr double kReach = 14;
    static constexpr double kHoverScale = 1.06;
    static constexpr double kPressScale = 0.92;

    TransportButton(Style style, QString symbol, std::function<void()> action, QWidget* parent = nullptr);

    const Style& style() const { return style_; }
    QString symbol() const { return symbol_.current(); }
    // A different name cross-fades to it.
    void setSymbol(const QString& symbol);

    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }
    void setHovered(bool hovered);
    void setPressed(bool pressed);

    // The disc at rest, in the widget's coordinates.
    QRectF discRect() const;

    // The pointer entered (true) or left (false) the disc.
    std::function<void(bool inside)> onHoverReport;
    // A press began or moved (true), or ended (false).
    std::function<void(bool pressing)> onPressReport;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pointerAt(QPointF position);
    void reportHover(bool inside);
    void reportPress(bool pressing);

    Style style_;
    Crossfade<QString> symbol_;
    std::function<void()> action_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool pointerInside_ = false;
    bool pressing_ = false;
    AnimatedValue hover_;
    AnimatedValue press_;
};
