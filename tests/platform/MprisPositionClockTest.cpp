#include "platform/mpris/MprisPositionClock.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Step {
    enum Kind { reckon, advance, seeked, forget } kind = reckon;
    const char* owner = "";
    const char* track = "";
    std::optional<qint64> positionUs;
    bool playing = true;
    double rate = 1.0;
    std::optional<qint64> lengthUs;
    double seconds = 0; // advance
};

Step reckonStep(const char* owner, const char* track, std::optional<qint64> positionUs, bool playing = true,
                double rate = 1.0, std::optional<qint64> lengthUs = {})
{
    Step step;
    step.owner = owner;
    step.track = track;
    step.positionUs = positionUs;
    step.playing = playing;
    step.rate = rate;
    step.lengthUs = lengthUs;
    return step;
}
Step advanceStep(double seconds)
{
    Step step;
    step.kind = Step::advance;
    step.seconds = seconds;
    return step;
}
Step seekedStep(const char* sender, qint64 positionUs)
{
    Step step;
    step.kind = Step::seeked;
    step.owner = sender;
    step.positionUs = positionUs;
    return step;
}
Step forgetStep()
{
    Step step;
    step.kind = Step::forget;
    return step;
}

struct PositionCase {
    const char* label;
    std::vector<Step> steps; // the last one is a reckon
    double expected;
};
void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.label; }

class MprisPositionClockTable : public ::testing::TestWithParam<PositionCase> {};

TEST_P(MprisPositionClockTable, ReckonsWhereThePlayerIs)
{
    ManualClock clock;
    MprisPositionClock position(clock);
    std::optional<double> last;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::reckon: {
            MprisPlayerState state;
            state.playbackStatus = step.playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
            state.track.trackId = QString::fromUtf8(step.track);
            state.track.title = QStringLiteral("Title");
            state.track.lengthUs = step.lengthUs;
            state.positionUs = step.positionUs;
            state.rate = step.rate;
            last = position.reckon(QString::fromUtf8(step.owner), state);
            break;
        }
        case Step::advance:
            clock.advance(step.seconds);
            break;
        case Step::seeked:
            position.seeked(QString::fromUtf8(step.owner), *step.positionUs);
            break;
        case Step::forget:
            position.forgetTrack();
            break;
        }
    }
    ASSERT_TRUE(last.has_value());
    EXPECT_DOUBLE_EQ(*last, GetParam().expected);
}

constexpr qint64 kSecond = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisPositionClockTable,
    ::testing::Values(
        PositionCase{"ReportedPositionIsTaken", {reckonStep(":1.5", "/t/1", 10 * kSecond)}, 10.0},
        PositionCase{"NoPositionAtFirstIsZero", {reckonStep(":1.5", "/t/1", std::nullopt)}, 0.0},
        PositionCase{"ReportedZeroWhileTheSameTrackPlays",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), reckonStep(":1.5", "/t/1", 0)},
                     15.0},
        PositionCase{
            "NoPositionWhileTheSameTrackPlays",
            {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), reckonStep(":1.5", "/t/1", std::nullopt)},
            15.0},
        PositionCase{
            "ReportedPositionWinsOverTheReckoning",
            {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), reckonStep(":1.5", "/t/1", 3 * kSecond)},
            3.0},
        PositionCase{"ANewTrackStartsAtZero",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), reckonStep(":1.5", "/t/2", 0)},
                     0.0},
        PositionCase{
            "ANewTrackWithoutPositionStartsAtZero",
            {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), reckonStep(":1.5", "/t/2", std::nullopt)},
            0.0},
        PositionCase{"AnotherOwnerStartsAfresh",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), reckonStep(":1.9", "/t/1", 0)},
                     0.0},
        PositionCase{
            "ForgottenTrackStartsAfresh",
            {reckonStep(":1.5", "/t/1", 10 * kSecond), advanceStep(5), forgetStep(), reckonStep(":1.5", "/t/1", 0)},
            0.0},
        PositionCase{"RateOfTwo",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond, true, 2.0), advanceStep(3),
                      reckonStep(":1.5", "/t/1", std::nullopt, true, 2.0)},
                     16.0},
        PositionCase{"PausedStaysPut",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond, false), advanceStep(5),
                      reckonStep(":1.5", "/t/1", std::nullopt, false)},
                     10.0},
        PositionCase{"CappedAtTheTrackLength",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond, true, 1.0, 12 * kSecond), advanceStep(5),
                      reckonStep(":1.5", "/t/1", std::nullopt, true, 1.0, 12 * kSecond)},
                     12.0},
        PositionCase{"SeekedFromTheOwnerMovesTheAnchor",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond), seekedStep(":1.5", 60 * kSecond), advanceStep(2),
                      reckonStep(":1.5", "/t/1", std::nullopt)},
                     62.0},
        PositionCase{"SeekedFromANonOwnerIsIgnored",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond), seekedStep(":1.9", 60 * kSecond), advanceStep(2),
                      reckonStep(":1.5", "/t/1", std::nullopt)},
                     12.0},
        PositionCase{"SeekedToANegativePositionIsIgnored",
                     {reckonStep(":1.5", "/t/1", 10 * kSecond), seekedStep(":1.5", -kSecond), advanceStep(2),
                      reckonStep(":1.5", "/t/1", std::nullopt)},
                     12.0}),
    [](const ::testing::TestParamInfo<PositionCase>& row) { return std::string(row.param.label); });

} // namespace
