#pragma once

#include "design/AnimatedValue.h"
#include "design/AnimationDriver.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class SoftShadowEffect;

// The large full-width action button of the windows: 46 points tall, in one
// of three tones, with an optional spinner in place of the caption.
class OrvellaPrimaryButton : public QAbstractButton {
public:
    enum class Tone { brand, muted, glass };

    static constexpr double kHeight = 46;
    static constexpr double kCornerRadius = 12;
    static constexpr double kHoverSeconds = 0.16;

    OrvellaPrimaryButton(std::optional<QString> label, bool showProgress, Tone tone, std::function<void()> action,
                         QWidget* parent = nullptr);
    OrvellaPrimaryButton(std::optional<QString> label, std::function<void()> action, QWidget* parent = nullptr);

    const std::optional<QString>& label() const { return label_; }
    bool showProgress() const { return showProgress_; }
    Tone tone() const { return tone_; }

    // The look's current hover-driven values.
    bool isHovered() const { return hovered_; }
    double shadowRadius() const;
    QPointF shadowOffset() const;
    double scale() const;
    QColor shadowColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);
    void applyShadow();
    void updateSpinner();
    void paintSpinner(QPainter& painter, const QRectF& bar) const;

    std::optional<QString> label_;
    bool showProgress_;
    Tone tone_;
    std::function<void()> action_;
    bool hovered_ = false;
    AnimatedValue hover_;
    FrameTimeline spinner_;
    SoftShadowEffect* effect_;
};
