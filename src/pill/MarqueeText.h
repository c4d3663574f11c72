#pragma once

#include "design/AnimationDriver.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <limits>

// The pill's one-line title. While active and wider than its room it scrolls
// left in an endless loop after a short pause, fading out at the leading
// edge; otherwise it stands still, cut off at the trailing edge.
class MarqueeText : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 14;
    static constexpr double kFontSize = 10;
    static constexpr double kSpeed = 30; // points per second
    static constexpr double kGap = 35; // between the end of the text and its copy
    static constexpr double kPause = 0.6; // seconds still before moving
    static constexpr double kLeadingFade = 6;
    static constexpr double kTrailingFade = 8;

    MarqueeText(const QString& text, bool isActive, QWidget* parent = nullptr);

    QString text() const { return text_; }
    bool isActive() const { return isActive_; }
    void setText(const QString& text);
    void setActive(bool active);

    // The natural one-line width of the text, as measured.
    double textWidth() const { return textWidth_; }
    bool isScrolling() const;
    bool hasTimeline() const { return timeline_.isRunning(); }
    // The strip's horizontal offset now (0 while still).
    double offset() const;

    // The label's font: the system font at 10 pt, medium.
    static QFont labelFont();
    // Plain text on one line: breaks and other control characters become spaces.
    static QString singleLine(const QString& text);

    QSize sizeHint() const override { return {0, int(kHeight)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restartClock();
    void updateTimeline();
    void measure();
    const QImage& labelImage(qreal devicePixelRatio);
    void drawLabel(QPainter& painter, double x, qreal devicePixelRatio);

    QString text_;
    QString shown_;
    bool isActive_;
    double textWidth_ = 0;
    double startTime_ = std::numeric_limits<double>::infinity();
    FrameTimeline timeline_;

    QImage label_;
    double labelMargin_ = 0;
    qreal labelRatio_ = 0;
};
