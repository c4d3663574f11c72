#include "pill/MarqueeText.h"
#include "design/AnimationDriver.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Marquee : ::testing::Test {
    TestContext test;
    static constexpr int kWidth = 60;
    const QString wide = QStringLiteral("A title that is far too long for the room");

    std::unique_ptr<MarqueeText> make(const QString& text, bool active = false, int width = kWidth)
    {
        auto view = std::make_unique<MarqueeText>(text, active);
        view->resize(width, int(MarqueeText::kHeight));
        return view;
    }
    static double widthOf(const QString& text)
    {
        return QFontMetricsF(MarqueeText::labelFont()).horizontalAdvance(text);
    }
    static QImage render(MarqueeText& view) { return ImageProbe::render(view); }
};

// The rightmost column holding a visible text pixel, in points.
double inkRight(const QImage& image)
{
    const QRect bounds = ImageProbe::contentBounds(image, Qt::transparent, 40);
    return bounds.isEmpty() ? -1 : (bounds.right() + 1) / image.devicePixelRatio();
}

} // namespace

TEST_F(Marquee, ScrollsOnlyWhenActiveAndStrictlyWider)
{
    const QString text = QStringLiteral("Exactly");
    const int exact = int(std::ceil(widthOf(text)));
    struct Case {
        int width;
        bool active;
        bool scrolls;
    };
    for (const Case& c : {Case{exact + 5, true, false}, Case{exact - 1, true, true}, Case{exact - 1, false, false}}) {
        auto view = make(text, false, c.width);
        view->setActive(c.active);
        EXPECT_EQ(view->isScrolling(), c.scrolls) << c.width << " active " << c.active;
        EXPECT_EQ(view->hasTimeline(), c.scrolls) << c.width;
    }
    // As wide as the room to the fraction of a point: still.
    auto view = make(text);
    view->resize(int(std::ceil(widthOf(text))), int(MarqueeText::kHeight));
    if (widthOf(text) == std::ceil(widthOf(text))) {
        view->setActive(true);
        EXPECT_FALSE(view->isScrolling());
    }
}

TEST_F(Marquee, PausesThenMovesAtThirtyPointsPerSecondAndLoopsSeamlessly)
{
    auto view = make(wide);
    const QImage still = render(*view);
    view->setActive(true);
    test.advance(0.5);
    EXPECT_EQ(view->offset(), 0);
    test.advance(0.2); // 0.1 s of motion
    EXPECT_NEAR(view->offset(), -3, 0.05);
    test.advance(0.3);
    EXPECT_NEAR(view->offset(), -12, 0.05);

    // Frames one period apart are the same picture.
    const double period = (view->textWidth() + MarqueeText::kGap) / MarqueeText::kSpeed;
    const QImage before = render(*view);
    test.advance(period);
    EXPECT_LT(ImageProbe::meanDifference(before, render(*view)), 0.5);
    // And the picture does move in between.
    test.advance(period / 3);
    EXPECT_GT(ImageProbe::meanDifference(before, render(*view)), 5);
    EXPECT_GT(ImageProbe::meanDifference(still, render(*view)), 5);

    // Leaving returns the text to its start at once and stops the frames.
    view->setActive(false);
    EXPECT_FALSE(view->hasTimeline());
    EXPECT_LT(ImageProbe::meanDifference(still, render(*view)), 0.5);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
}

TEST_F(Marquee, NewTextWhileActiveRestartsWithThePauseAndInactiveChangesNothing)
{
    auto view = make(wide, false);
    view->setActive(true);
    test.advance(2);
    EXPECT_LT(view->offset(), -30);
    view->setText(wide + QStringLiteral(" (live)"));
    EXPECT_EQ(view->offset(), 0);
    test.advance(0.7);
    EXPECT_NEAR(view->offset(), -3, 0.05);

    view->setActive(false);
    view->setText(wide);
    view->setActive(true);
    test.advance(0.59);
    EXPECT_EQ(view->offset(), 0);
}

TEST_F(Marquee, CreatedActiveWithAWideTextStandsStill)
{
    auto view = make(wide, true);
    EXPECT_TRUE(view->isScrolling());
    test.advance(3);
    EXPECT_EQ(view->offset(), 0);
    EXPECT_FALSE(view->hasTimeline());
}

TEST_F(Marquee, StillTextIsCutAtTheTrailingEdgeAndScrollingFadesAtTheLeadingEdge)
{
    auto view = make(wide);
    QImage image = render(*view);
    // Cut off at the edge, without an ellipsis: ink reaches the very end.
    EXPECT_GT(inkRight(image), kWidth - 2);

    view->setActive(true);
    test.advance(MarqueeText::kPause + 1.0);
    image = render(*view);
    // Inside the 6 pt ramp the text is fainter than in the middle.
    int rampPeak = 0, middlePeak = 0;
    for (double y = 1; y < 13; y += 0.5) {
        rampPeak = std::max(rampPeak, ImageProbe::at(image, QPointF(0.5, y)).alpha());
        for (double x = 20; x < 40; x += 0.5)
            middlePeak = std::max(middlePeak, ImageProbe::at(image, QPointF(x, y)).alpha());
    }
    EXPECT_LT(rampPeak, middlePeak / 3);
}

TEST_F(Marquee, LineBreaksAndControlsBecomeSpaces)
{
    EXPECT_EQ(MarqueeText::singleLine(QStringLiteral("a\nb\r\nc\td\u2028e\u2029f")), QStringLiteral("a b  c d e f"));
    auto view = make(QStringLiteral("one\ntwo"));
    EXPECT_NEAR(view->textWidth(), widthOf(QStringLiteral("one two")), 0.01);
}
