#pragma once

#include "design/AnimatedValue.h"

#include <QAbstractButton>

#include <functional>

// A small capsule link: text then a symbol, brightening while hovered.
class LinkChip : public QAbstractButton {
public:
    static constexpr double kHoverSeconds = 0.16;

    LinkChip(QString label, QString systemImage, std::function<void()> action, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    const QString& systemImage() const { return systemImage_; }
    bool isHovered() const { return hovered_; }
    // 0 at rest, 1 fully hovered; eases between the two.
    double hoverProgress() const { return hover_.value(); }
    void setHovered(bool hovered);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString label_;
    QString systemImage_;
    std::function<void()> action_;
    bool hovered_ = false;
    AnimatedValue hover_;
};
