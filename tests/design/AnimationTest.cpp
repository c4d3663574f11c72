#include "design/AnimatedValue.h"
#include "design/AnimationDriver.h"
#include "design/Crossfade.h"
#include "design/SymbolReplaceTransition.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

TEST(EaseCurves, EndsAndShapes)
{
    for (auto kind :
         {EaseCurve::Kind::linear, EaseCurve::Kind::easeIn, EaseCurve::Kind::easeOut, EaseCurve::Kind::easeInOut}) {
        const EaseCurve curve{kind, 1};
        EXPECT_NEAR(curve.progress(0), 0, 1e-6);
        EXPECT_NEAR(curve.progress(1), 1, 1e-6);
        EXPECT_NEAR(curve.progress(-1), 0, 1e-6);
        EXPECT_NEAR(curve.progress(2), 1, 1e-6);
    }
    EXPECT_NEAR(EaseCurve::easeInOut(1).progress(0.5), 0.5, 1e-4);
    EXPECT_GT(EaseCurve::easeOut(1).progress(0.25), 0.25);
    EXPECT_LT(EaseCurve::easeIn(1).progress(0.25), 0.25);
    EXPECT_NEAR(EaseCurve::linear(1).progress(0.3), 0.3, 1e-9);
}

TEST(Springs, ResponseAndDampingShapeTheMotion)
{
    // An underdamped spring overshoots a little and settles at its target.
    const Motion soft(0, 1, 0, Spring{0.3, 0.7, 0});
    double peak = 0;
    for (double t = 0; t < 1; t += 0.005)
        peak = std::max(peak, soft.value(t));
    EXPECT_GT(peak, 1.01);
    EXPECT_LT(peak, 1.1);
    EXPECT_TRUE(soft.isFinished(1.0));
    EXPECT_EQ(soft.value(1.0), 1);
    // Near-critical damping barely overshoots; a longer response is slower.
    const Motion firm(0, 1, 0, Spring{0.15, 0.85, 0});
    const Motion slow(0, 1, 0, Spring{0.6, 0.85, 0});
    EXPECT_GT(firm.value(0.1), slow.value(0.1));
    for (double t = 0; t < 1; t += 0.005)
        EXPECT_LT(firm.value(t), 1.01);
}

struct Animated : ::testing::Test {
    TestContext test;
};

TEST_F(Animated, ValueMovesOnTheManualClockAndStopsTicking)
{
    int changes = 0;
    AnimatedValue value(0, [&] { ++changes; });
    value.animateTo(10, EaseCurve::linear(1.0));
    EXPECT_TRUE(AnimationDriver::shared().isRunning());
    EXPECT_EQ(value.value(), 0);
    test.advance(0.5);
    EXPECT_NEAR(value.value(), 5, 0.2);
    test.advance(0.6);
    EXPECT_EQ(value.value(), 10);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
    EXPECT_EQ(test.scheduler().pendingCount(), 0);
    EXPECT_GT(changes, 20);
}

TEST_F(Animated, RetargetingStartsFromWhereItIs)
{
    AnimatedValue value(0);
    value.animateTo(10, Spring{0.3, 0.7, 0});
    test.advance(0.1);
    const double midway = value.value();
    value.animateTo(0, Spring{0.3, 0.7, 0});
    EXPECT_EQ(value.value(), midway);
    test.advance(0.02);
    EXPECT_NEAR(value.value(), midway, 2.0);
    test.advance(2);
    EXPECT_EQ(value.value(), 0);
}

TEST_F(Animated, FinishAllEndsEveryRunningAnimationAtOnce)
{
    AnimatedValue a(0), b(5);
    Crossfade<int> fade(1);
    SymbolReplaceTransition symbol(QStringLiteral("play.fill"));
    a.animateTo(1, EaseCurve::easeInOut(10));
    b.animateTo(-5, Spring{2, 0.3, 0});
    fade.replace(2, EaseCurve::easeInOut(0.3));
    symbol.setSymbol(QStringLiteral("pause.fill"));
    EXPECT_EQ(AnimationDriver::shared().runningAnimations(), 4);
    AnimationDriver::shared().finishAll();
    EXPECT_EQ(a.value(), 1);
    EXPECT_EQ(b.value(), -5);
    fade.settle();
    EXPECT_FALSE(fade.outgoing().has_value());
    EXPECT_EQ(fade.current(), 2);
    EXPECT_EQ(symbol.progress(), 1.0);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
}

TEST_F(Animated, DestroyedAnimationLeavesTheDriver)
{
    {
        AnimatedValue value(0);
        value.animateTo(1, EaseCurve::linear(1));
        EXPECT_TRUE(AnimationDriver::shared().isRunning());
    }
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
    test.advance(1);
}

// Ends after `duration` and then calls its completion, which may free it.
class CompletingAnimation final : public Animation {
public:
    CompletingAnimation(double duration, std::function<void()> onComplete)
        : end_(AnimationDriver::shared().now() + duration)
        , onComplete_(std::move(onComplete))
    {
        startRunning();
    }
    bool step(double now) override
    {
        if (now < end_)
            return true;
        if (auto done = std::exchange(onComplete_, nullptr))
            done();
        return false;
    }
    void finish() override
    {
        if (auto done = std::exchange(onComplete_, nullptr))
            done();
    }

private:
    double end_;
    std::function<void()> onComplete_;
};

TEST_F(Animated, ACompletionThatFreesItsOwnerOrStartsAnotherIsSafeOnTheRealTick)
{
    // Owners that let go of their animation (and themselves) as it completes;
    // the sanitizer build catches any touch of the freed one.
    struct Owner {
        std::unique_ptr<CompletingAnimation> animation;
    };
    auto first = std::make_unique<Owner>();
    auto second = std::make_unique<Owner>();
    std::unique_ptr<CompletingAnimation> successor;
    int successorRan = 0;
    AnimatedValue bystander(0);
    first->animation = std::make_unique<CompletingAnimation>(0.1, [&] {
        first.reset();
        // A new one made in the completion may even take the freed address.
        successor = std::make_unique<CompletingAnimation>(0.1, [&] { ++successorRan; });
    });
    second->animation = std::make_unique<CompletingAnimation>(0.1, [&] { second.reset(); });
    bystander.animateTo(1, EaseCurve::linear(0.5));
    test.advance(0.15);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_GT(bystander.value(), 0.0);
    EXPECT_EQ(AnimationDriver::shared().runningAnimations(), 2); // the successor and the bystander
    test.advance(0.5);
    EXPECT_EQ(successorRan, 1);
    EXPECT_EQ(bystander.value(), 1.0);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());

    // The same through finishAll.
    auto third = std::make_unique<Owner>();
    third->animation = std::make_unique<CompletingAnimation>(1, [&] { third.reset(); });
    AnimationDriver::shared().finishAll();
    EXPECT_FALSE(third);
    EXPECT_FALSE(AnimationDriver::shared().isRunning());
}

TEST_F(Animated, TimelinesRunOnTheSharedFramesAndTheClockWakesOnlyWhenNeeded)
{
    AnimationDriver& driver = AnimationDriver::shared();
    const double start = driver.now();
    std::vector<double> half, every;
    FrameTimeline halfRate([&](double now) { half.push_back(now - start); }, 2);
    halfRate.start();
    // Alone, a half-rate timeline wakes the clock every second frame only.
    EXPECT_EQ(driver.framesPerWake(), 2);
    test.advance(0.25 + 0.5 / 60);
    ASSERT_EQ(half.size(), 7u);
    for (std::size_t i = 0; i < half.size(); ++i)
        EXPECT_NEAR(half[i], double(i + 1) * 2 / 60, 1e-9) << i;

    // An animation needs every frame; the timeline keeps its own frames.
    AnimatedValue value(0);
    value.animateTo(1, EaseCurve::linear(0.2));
    EXPECT_EQ(driver.framesPerWake(), 1);
    FrameTimeline full([&](double now) { every.push_back(now - start); });
    full.start();
    test.advance(0.5);
    EXPECT_FALSE(value.isAnimating());
    for (std::size_t i = 1; i < half.size(); ++i)
        EXPECT_NEAR(half[i] - half[i - 1], 2.0 / 60, 1e-9) << i;
    // Every frame of the half-rate one is a frame of the full one: passes merge.
    for (double t : half) {
        if (t > every.front()) {
            EXPECT_TRUE(std::any_of(every.begin(), every.end(), [t](double e) { return std::abs(e - t) < 1e-9; })) << t;
        }
    }

    // Back to every second frame once only the slower one is left.
    full.stop();
    test.advance(0.1);
    EXPECT_EQ(driver.framesPerWake(), 2);
    for (std::size_t i = 1; i < half.size(); ++i)
        EXPECT_NEAR(half[i] - half[i - 1], 2.0 / 60, 1e-9) << i;
    halfRate.stop();
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(driver.framesPerWake(), 0);
}

TEST_F(Animated, WorkFromAnotherThreadWaitsForAFrequentTimelinesNextFrameElseComesAtOnce)
{
    AnimationDriver& driver = AnimationDriver::shared();
    std::vector<std::string> order;
    QObject owner;
    auto postFromAnotherThread = [&](std::vector<std::string> names, QObject* to) {
        std::thread([&driver, &order, names, to] {
            for (const std::string& name : names)
                driver.postBeforeNextFrame(to, [&order, name] { order.push_back(name); });
        }).join();
    };

    // Nothing draws: it comes on the next main-queue turn.
    postFromAnotherThread({"idle"}, &owner);
    TestContext::flushMainQueue();
    EXPECT_EQ(order, (std::vector<std::string>{"idle"}));

    // A 30 fps timeline: the work waits, wakes nothing, and comes first at its frame, in order.
    FrameTimeline meter([&](double) { order.push_back("frame"); }, 2);
    meter.start();
    order.clear();
    postFromAnotherThread({"a", "b"}, &owner);
    TestContext::flushMainQueue();
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(driver.hasWaitingWork());
    test.advance(2.0 / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "frame"}));

    // Work whose owner went before the frame is dropped.
    order.clear();
    auto gone = std::make_unique<QObject>();
    postFromAnotherThread({"gone"}, gone.get());
    gone.reset();
    test.advance(2.0 / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"frame"}));

    // When the frames stop, what waited for them comes at once.
    order.clear();
    postFromAnotherThread({"last"}, &owner);
    meter.stop();
    TestContext::flushMainQueue();
    EXPECT_EQ(order, (std::vector<std::string>{"last"}));

    // A timeline slower than 15 fps holds nothing back.
    FrameTimeline slow([&](double) { order.push_back("slow frame"); }, AnimationDriver::kHoldingFrames + 1);
    slow.start();
    order.clear();
    postFromAnotherThread({"not held"}, &owner);
    TestContext::flushMainQueue();
    EXPECT_EQ(order, (std::vector<std::string>{"not held"}));
    EXPECT_FALSE(driver.hasWaitingWork());
}

TEST_F(Animated, AGlideThatMovesLessThanWhatShowsSleepsYetDrawsAndReadsAsIfSteppedEveryFrame)
{
    // Owners that draw only once the value has moved a "pixel" from what they
    // drew; one tells its value what it drew, the other does not.
    int now = 0;
    struct Owner {
        bool tells;
        const int* clock;
        AnimatedValue value{0};
        std::vector<std::pair<int, double>> draws;
        Owner(bool tellsValue, const int* frameClock)
            : tells(tellsValue)
            , clock(frameClock)
        {
            value.setOnChange([this] {
                if (std::abs(value.value() - draws.back().second) >= 1.0)
                    draw();
            });
            draw();
        }
        void draw()
        {
            draws.emplace_back(*clock, value.value());
            if (tells)
                value.setShown(value.value(), 1.0);
        }
    };
    AnimationDriver& driver = AnimationDriver::shared();
    const struct {
        const char* name;
        AnimationCurve curve;
        double travel;
        int mostWakeUps;
    } cases[] = {
        // Under a pixel: only its end wakes the clock.
        {"linear, under a pixel", EaseCurve::linear(0.85), 0.6, 1},
        {"linear, four pixels", EaseCurve::linear(0.85), 4.2, 5},
        {"eased, three pixels", EaseCurve::easeInOut(0.5), 3.0, 4},
        {"backwards, two pixels", EaseCurve::linear(0.85), -2.5, 3},
        // Springs may turn back: they take every frame.
        {"spring", Spring{0.3, 1, 0}, 3.0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Owner alone(true, &now);
            const std::int64_t before = driver.wakeUps();
            alone.value.animateTo(c.travel, c.curve);
            test.advance(1.5);
            EXPECT_LE(driver.wakeUps() - before, c.mostWakeUps);
            EXPECT_EQ(alone.value.value(), c.travel);
            EXPECT_FALSE(alone.value.isAnimating());
        }
        Owner sleepy(true, &now);
        Owner eager(false, &now);
        sleepy.value.animateTo(c.travel, c.curve);
        eager.value.animateTo(c.travel, c.curve);
        // Read between frames, as a repaint would: the same value.
        for (now = 1; now <= 90; ++now) {
            test.advance(1.0 / 60);
            EXPECT_DOUBLE_EQ(sleepy.value.value(), eager.value.value()) << now;
        }
        // And drawn on the same frames with the same values.
        EXPECT_EQ(sleepy.draws, eager.draws);
        now = 0;
    }
}

TEST(FrameRates, ARateRunsOnTheFrameNearestToItsPeriod)
{
    const std::pair<double, int> cases[] = {
        {60, 1}, {30, 2}, {15, 4},  {20, 3},  {24, 3}, {25, 2}, {45, 1},
        {7, 9},  {1, 60}, {120, 1}, {1e9, 1}, {0, 1},  {-5, 1},
    };
    for (const auto& [rate, frames] : cases)
        EXPECT_EQ(AnimationDriver::framesForRate(rate), frames) << rate;
}

TEST_F(Animated, CrossfadeBlendsOutgoingAndIncoming)
{
    Crossfade<QString> fade(QStringLiteral("old"));
    EXPECT_EQ(fade.incomingOpacity(), 1.0);
    fade.replace(QStringLiteral("new"), EaseCurve::easeInOut(0.3));
    EXPECT_EQ(*fade.outgoing(), QStringLiteral("old"));
    EXPECT_EQ(fade.incomingOpacity(), 0.0);
    test.advance(0.15);
    EXPECT_NEAR(fade.incomingOpacity(), 0.5, 0.05);
    EXPECT_NEAR(fade.outgoingOpacity() + fade.incomingOpacity(), 1.0, 1e-9);
    test.advance(0.2);
    fade.settle();
    EXPECT_FALSE(fade.outgoing().has_value());
    // In place: no fade at all.
    fade.update(QStringLiteral("same track, new art"));
    EXPECT_FALSE(fade.isAnimating());
}

TEST_F(Animated, SymbolReplacementOnlyForADifferentName)
{
    SymbolReplaceTransition symbol(QStringLiteral("play.fill"));
    symbol.setSymbol(QStringLiteral("play.fill"));
    EXPECT_FALSE(symbol.isAnimating());
    symbol.setSymbol(QStringLiteral("pause.fill"));
    EXPECT_TRUE(symbol.isAnimating());
    EXPECT_EQ(*symbol.outgoing(), QStringLiteral("play.fill"));
    test.advance(SymbolReplaceTransition::kDuration + 0.05);
    EXPECT_FALSE(symbol.isAnimating());
}
