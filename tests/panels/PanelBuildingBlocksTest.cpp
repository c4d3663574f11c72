#include "design/AnimationDriver.h"
#include "nowplaying/TrackTimeText.h"
#include "panels/LyricLineSearch.h"
#include "panels/ScrubModel.h"
#include "panels/TransportButton.h"
#include "support/ImageProbe.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TrackTimeTexts, MinutesAndTwoDigitSecondsCutTowardZeroAndSafeForAnyNumber)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00"},     {0.99, "0:00"}, {59.999, "0:59"}, {60, "1:00"},   {75.9, "1:15"},
        {3725, "62:05"}, {-3, "0:00"},   {-0.5, "0:00"},   {kNaN, "0:00"}, {-kInf, "0:00"},
        {kInf, "0:00"},  {59.9, "0:59"}, {3599, "59:59"},  {-5, "0:00"},   {1e300, "150000000000000000:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackTimeText::minutesSeconds(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(TrackTimeTexts, RemainingIsEmptyWithoutALengthAndNeverBelowZero)
{
    struct Case {
        double duration;
        double elapsed;
        const char* text;
    };
    const Case cases[] = {
        {200, 100, "-1:40"}, {200, 0.5, "-3:19"},
        {200, 250, "-0:00"}, {200, -10, "-3:30"},
        {0, 10, ""},         {-5, 0, ""},
        {kNaN, 0, ""},       {kInf, 0, ""},
        {200, kNaN, ""},     {1e300, 0, "-150000000000000000:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackTimeText::remaining(c.duration, c.elapsed), QString::fromLatin1(c.text))
            << c.duration << " " << c.elapsed;
}

// Active lyric line

QList<SyncedLyric> lines(std::initializer_list<std::pair<double, const char*>> timed)
{
    QList<SyncedLyric> out;
    for (const auto& [time, text] : timed)
        out.append(SyncedLyric{time, QString::fromUtf8(text), std::nullopt});
    return out;
}

TEST(LyricLineSearches, TheLastLineAtOrBeforeThePositionWins)
{
    const QList<SyncedLyric> three = lines({{10, "ten"}, {20, "twenty"}, {30, "thirty"}});
    const QList<SyncedLyric> equal = lines({{10, "first"}, {10, "second"}, {20, "third"}});
    struct Case {
        const QList<SyncedLyric>* list;
        double elapsed;
        int active;
    };
    const QList<SyncedLyric> none;
    const Case cases[] = {
        {&three, 5, -1}, {&three, 9.999, -1}, {&three, 10, 0},   {&three, 25, 1},    {&three, 30, 2},
        {&three, 40, 2}, {&three, -kInf, -1}, {&three, kInf, 2}, {&three, kNaN, -1}, // a broken position counts as 0
        {&equal, 10, 1}, {&equal, 15, 1},     {&equal, 9, -1},   {&none, 100, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricLineSearch::activeIndex(*c.list, c.elapsed), c.active) << c.elapsed;

    // Equal times: the earlier line is never current at any position.
    for (double e = 0; e <= 25; e += 0.5)
        EXPECT_NE(LyricLineSearch::activeIndex(equal, e), 0) << e;
}

TEST(LyricLineSearches, LinesOutOfOrderStillGiveAnIndexInRange)
{
    const QList<SyncedLyric> shuffled = lines({{30, "c"}, {10, "a"}, {kNaN, "n"}, {20, "b"}, {5, "z"}});
    for (const double e : {-1.0, 0.0, 7.0, 15.0, 25.0, 35.0, kNaN}) {
        const int index = LyricLineSearch::activeIndex(shuffled, e);
        EXPECT_GE(index, -1) << e;
        EXPECT_LT(index, shuffled.size()) << e;
    }
}

TEST(LyricLineSearches, LineTextFallsBackOutsideTheListAndShowsANoteForAnEmptyLine)
{
    const QList<SyncedLyric> list = lines({{1, "one"}, {2, ""}});
    EXPECT_EQ(LyricLineSearch::lineText(0, list, "·"), "one");
    EXPECT_EQ(LyricLineSearch::lineText(1, list, "·"), QStringLiteral("♪"));
    EXPECT_EQ(LyricLineSearch::lineText(-1, list, "·"), QStringLiteral("·"));
    EXPECT_EQ(LyricLineSearch::lineText(-2, list, "·"), QStringLiteral("·"));
    EXPECT_EQ(LyricLineSearch::lineText(2, list, "x"), QStringLiteral("x"));
}

// Scrub model

struct Scrub : ::testing::Test {
    TestContext test;
    std::vector<double> seeks;
    int changes = 0;
    ScrubModel model{[this](double seconds) { seeks.push_back(seconds); }, [this] { ++changes; }};
};

TEST_F(Scrub, HalfOfATrackShowsItsTimeSeeksThereAtTheReleaseAndHoldsForAMoment)
{
    constexpr double kWidth = 324;
    model.dragChanged(10, kWidth, 200);
    model.dragChanged(kWidth / 2, kWidth, 200);
    EXPECT_TRUE(model.isActive());
    EXPECT_DOUBLE_EQ(model.shownFraction(30, 200), 0.5);
    EXPECT_EQ(TrackTimeText::minutesSeconds(model.shownTime(30, 200)), "1:40");
    EXPECT_TRUE(seeks.empty()) << "nothing is sent while dragging";

    model.dragEnded(kWidth / 2, kWidth, 200);
    ASSERT_EQ(seeks, std::vector<double>{100});
    // The player has not caught up: the bar stays at the released point.
    test.advance(0.34);
    EXPECT_DOUBLE_EQ(model.shownFraction(30, 200), 0.5);
    test.advance(0.02);
    EXPECT_FALSE(model.scrubFraction());
    EXPECT_DOUBLE_EQ(model.shownFraction(30, 200), 0.15);
    EXPECT_FALSE(model.isActive());
}

TEST_F(Scrub, AClickSeeksToItsPointAndPastEitherEndSeeksToTheEnds)
{
    struct Case {
        double pressX;
        double releaseX;
        double seek;
    };
    const Case cases[] = {{100, 100, 50}, {100, -40, 0}, {100, 900, 200}, {0, 0, 0}, {400, 400, 200}};
    for (const Case& c : cases) {
        seeks.clear();
        model.dragChanged(c.pressX, 400, 200);
        model.dragEnded(c.releaseX, 400, 200);
        ASSERT_EQ(seeks.size(), 1u) << c.releaseX;
        EXPECT_NEAR(seeks[0], c.seek, 1e-9) << c.releaseX;
        test.advance(1);
    }
}

TEST_F(Scrub, WithoutAUsableLengthOrWidthThereIsNoFillNoScrubAndNoSeek)
{
    struct Case {
        double duration;
        double width;
    };
    const Case cases[] = {{0, 300}, {-1, 300}, {kNaN, 300}, {kInf, 300}, {200, 0}, {200, kNaN}};
    for (const Case& c : cases) {
        model.dragChanged(150, c.width, c.duration);
        EXPECT_FALSE(model.scrubFraction()) << c.duration << " " << c.width;
        model.dragEnded(150, c.width, c.duration);
        EXPECT_FALSE(model.scrubFraction());
        EXPECT_TRUE(seeks.empty());
    }
    // The played fraction: empty without a length, full past the end.
    EXPECT_EQ(ScrubModel::playedFraction(50, 0), 0);
    EXPECT_EQ(ScrubModel::playedFraction(kNaN, 200), 0);
    EXPECT_EQ(ScrubModel::playedFraction(250, 200), 1);
    EXPECT_EQ(ScrubModel::playedFraction(-5, 200), 0);
    EXPECT_EQ(ScrubModel::playedFraction(1e300, kInf), 0);
}

TEST_F(Scrub, AnEarlierReleasesClearStillRunsDuringANewDragAndHoverKeepsTheBarActive)
{
    model.dragChanged(100, 400, 200);
    model.dragEnded(100, 400, 200);
    test.advance(0.2);
    model.dragChanged(300, 400, 200); // a new drag within the hold
    EXPECT_DOUBLE_EQ(*model.scrubFraction(), 0.75);
    test.advance(0.2); // the first release's clear comes due
    EXPECT_FALSE(model.scrubFraction());
    model.dragChanged(320, 400, 200); // the drag's next move sets it again
    EXPECT_DOUBLE_EQ(*model.scrubFraction(), 0.8);
    model.dragEnded(320, 400, 200);
    test.advance(1);

    model.setHovering(true);
    EXPECT_TRUE(model.isActive());
    const int before = changes;
    model.setHovering(true);
    EXPECT_EQ(changes, before);
    model.setHovering(false);
    EXPECT_FALSE(model.isActive());
}

TEST_F(Scrub, AHoldThatEndsAfterTheModelIsGoneDoesNothing)
{
    auto gone = std::make_unique<ScrubModel>([](double) {});
    gone->dragChanged(10, 100, 100);
    gone->dragEnded(10, 100, 100);
    gone.reset();
    test.advance(1);
    EXPECT_EQ(test.scheduler().pendingCount(), 0);
}

// Transport button

struct Button : ::testing::Test {
    TestContext test;
    int clicks = 0;
    TransportButton button{{22, 56, 0.16, true}, QStringLiteral("play.fill"), [this] { ++clicks; }};

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton which = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
        QMouseEvent event(type, at, button.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : which, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
    }
    void settle() { AnimationDriver::shared().finishAll(); }
};

TEST_F(Button, AClickIsAPressAndAReleaseOnTheDisc)
{
    const QPointF centre = button.discRect().center();
    EXPECT_EQ(button.size(), QSize(56 + 28, 56 + 28));
    mouse(QEvent::MouseButtonPress, centre);
    EXPECT_TRUE(button.isPressed());
    mouse(QEvent::MouseButtonRelease, centre);
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(clicks, 1);

    // Released off the disc: no click. Pressed in the glow margin: nothing.
    mouse(QEvent::MouseButtonPress, centre);
    mouse(QEvent::MouseMove, QPointF(2, 2));
    mouse(QEvent::MouseButtonRelease, QPointF(2, 2));
    mouse(QEvent::MouseButtonPress, QPointF(2, 2));
    mouse(QEvent::MouseButtonRelease, centre);
    mouse(QEvent::MouseButtonPress, centre, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, centre, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Button, HoverAndPressChangeTheLookAndTheOwnerMayDecideWhichButtonLooksHovered)
{
    const QPointF centre = button.discRect().center();
    settle();
    const QImage rest = ImageProbe::render(button);
    mouse(QEvent::MouseMove, centre);
    EXPECT_TRUE(button.isHovered());
    settle();
    const QImage hovered = ImageProbe::render(button);
    // The fill lightens, and the glow reaches out past the disc.
    const QPointF fill = centre + QPointF(0, 20);
    EXPECT_GT(ImageProbe::at(hovered, fill).alpha(), ImageProbe::at(rest, fill).alpha());
    const QPointF glow(centre.x(), button.discRect().top() - 3);
    EXPECT_EQ(ImageProbe::at(rest, glow).alpha(), 0);
    EXPECT_GT(ImageProbe::at(hovered, glow).alpha(), 0);

    std::vector<bool> reports;
    button.onHoverReport = [&](bool inside) { reports.push_back(inside); };
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_TRUE(button.isHovered()) << "with a handler, the owner sets the look";
}

TEST_F(Button, ANewSymbolCrossFades)
{
    settle();
    const QImage play = ImageProbe::renderOnBlack(button);
    button.setSymbol(QStringLiteral("pause.fill"));
    EXPECT_EQ(button.symbol(), "pause.fill");
    test.advance(0.1);
    const QImage between = ImageProbe::renderOnBlack(button);
    settle();
    const QImage pause = ImageProbe::renderOnBlack(button);
    EXPECT_GT(ImageProbe::meanDifference(play, pause), 0.3);
    EXPECT_GT(ImageProbe::meanDifference(between, pause), 0.05);
    EXPECT_GT(ImageProbe::meanDifference(between, play), 0.05);
}

} // namespace
