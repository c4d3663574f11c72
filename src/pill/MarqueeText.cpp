#include "pill/MarqueeText.h"

#include "design/Painting.h"
#include "platform/AppContext.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kShadowRadius = 1;
const QPointF kShadowOffset(0, 0.5);
// Beyond this many device pixels the label is drawn directly, uncached.
constexpr double kMaxCachedPixels = 16000;

QColor labelColor() { return Painting::white(0.88); }
QColor shadowColor() { return Painting::black(0.4); }

} // namespace

MarqueeText::MarqueeText(const QString& text, bool isActive, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , isActive_(isActive)
    , timeline_([this](double) { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(int(kHeight));
    measure();
}

QFont MarqueeText::labelFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(int(kFontSize));
    font.setWeight(QFont::Medium);
    return font;
}

QString MarqueeText::singleLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    return line;
}

void MarqueeText::measure()
{
    shown_ = singleLine(text_);
    textWidth_ = QFontMetricsF(labelFont()).horizontalAdvance(shown_);
    label_ = QImage();
    labelRatio_ = 0;
}

void MarqueeText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    measure();
    if (isActive_)
        restartClock();
    updateTimeline();
    update();
}

void MarqueeText::setActive(bool active)
{
    if (active == isActive_)
        return;
    isActive_ = active;
    if (active)
        restartClock();
    updateTimeline();
    update();
}

void MarqueeText::restartClock() { startTime_ = AppContext::current().clock().now(); }

bool MarqueeText::isScrolling() const { return isActive_ && textWidth_ > width(); }

void MarqueeText::updateTimeline()
{
    // A clock that never started leaves the strip at rest: no frames needed.
    if (isScrolling() && std::isfinite(startTime_))
        timeline_.start();
    else
        timeline_.stop();
}

void MarqueeText::resizeEvent(QResizeEvent*) { updateTimeline(); }

double MarqueeText::offset() const
{
    if (!isScrolling())
        return 0;
    const double cycle = textWidth_ + kGap;
    const double period = cycle / kSpeed;
    double t = (AppContext::current().clock().now() - startTime_) - kPause;
    if (!(t > 0))
        t = 0;
    return -cycle * std::fmod(t, period) / period;
}

const QImage& MarqueeText::labelImage(qreal ratio)
{
    if (labelRatio_ == ratio && !label_.isNull())
        return label_;
    const QFontMetricsF metrics(labelFont());
    const QRectF box(0, 0, std::ceil(textWidth_) + 1, std::ceil(metrics.height()));
    QImage text = Painting::makeLayer(box, ratio);
    {
        QPainter painter(&text);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(labelFont());
        painter.setPen(labelColor());
        painter.drawText(QPointF(0, metrics.ascent()), shown_);
    }
    const QImage shadow = Painting::shadowOf(text, shadowColor(), kShadowRadius, &labelMargin_);
    label_ = QImage(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    label_.setDevicePixelRatio(ratio);
    label_.fill(Qt::transparent);
    {
        QPainter painter(&label_);
        painter.drawImage(kShadowOffset, shadow);
        painter.drawImage(QPointF(labelMargin_, labelMargin_), text);
    }
    labelRatio_ = ratio;
    return label_;
}

void MarqueeText::drawLabel(QPainter& painter, double x, qreal ratio)
{
    if (shown_.isEmpty())
        return;
    if ((textWidth_ + 2 * kGap) * ratio > kMaxCachedPixels) {
        // Very long text: plain drawing with a hard shadow keeps memory bounded.
        const QFontMetricsF metrics(labelFont());
        painter.setFont(labelFont());
        painter.setPen(shadowColor());
        painter.drawText(QPointF(x, metrics.ascent()) + kShadowOffset, shown_);
        painter.setPen(labelColor());
        painter.drawText(QPointF(x, metrics.ascent()), shown_);
        return;
    }
    const QImage& image = labelImage(ratio);
    painter.drawImage(QPointF(x - labelMargin_, -labelMargin_), image);
}

void MarqueeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    const qreal ratio = Painting::devicePixelRatio(painter);
    if (!isScrolling()) {
        drawLabel(painter, 0, ratio);
        return;
    }
    // Two copies one cycle apart, masked by a ramp that stays with the layout
    // box while the strip moves under it.
    const double x = offset();
    const QFontMetricsF metrics(labelFont());
    const QRectF box(0, 0, 2 * textWidth_ + kGap, std::max(kHeight, metrics.height()));
    const QRectF visible = QRectF(rect()).intersected(box);
    if (visible.isEmpty())
        return;
    QImage strip = Painting::makeLayer(visible, ratio);
    {
        QPainter stripPainter(&strip);
        stripPainter.setRenderHints(painter.renderHints());
        stripPainter.translate(-visible.topLeft());
        drawLabel(stripPainter, x, ratio);
        drawLabel(stripPainter, x + textWidth_ + kGap, ratio);
    }
    Painting::applyHorizontalFadeMask(strip, visible, box, kLeadingFade, kTrailingFade);
    painter.drawImage(visible.topLeft(), strip);
}
