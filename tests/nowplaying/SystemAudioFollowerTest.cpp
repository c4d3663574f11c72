#include "nowplaying/SystemAudioFollower.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

enum class Event { none, command, live, sourcePause, commandThenSourcePause };

struct WindowRow {
    const char* name;
    Event event;
    double after; // seconds since the event
    bool stuck;
    bool engaged;
    bool inPauseGrace;
};

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

class SystemAudioFollowerWindows : public testing::TestWithParam<WindowRow> {};

TEST_P(SystemAudioFollowerWindows, OpenUntilTheirEdgeAndCloseExactlyThere)
{
    const WindowRow& row = GetParam();
    ManualClock clock;
    SystemAudioFollower follower;
    const double start = clock.now();
    switch (row.event) {
    case Event::none:
        break;
    case Event::command:
        follower.engageByCommand(start);
        break;
    case Event::live:
        follower.engageByLive(start);
        break;
    case Event::sourcePause:
        follower.noteSourcePause(start);
        break;
    case Event::commandThenSourcePause:
        follower.engageByCommand(start);
        follower.noteSourcePause(start);
        break;
    }
    clock.advance(row.after);
    const double now = clock.now();
    EXPECT_EQ(follower.isStuck(now), row.stuck);
    EXPECT_EQ(follower.isEngaged(now), row.engaged);
    EXPECT_EQ(follower.inPauseGrace(now), row.inPauseGrace);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SystemAudioFollowerWindows,
    testing::Values(WindowRow{"CommandAtOnce", Event::command, 0.0, true, true, false},
                    WindowRow{"CommandBeforeStickEdge", Event::command, 4.75, true, true, false},
                    WindowRow{"CommandAtStickEdge", Event::command, 5.0, false, true, false},
                    WindowRow{"CommandBeforeEngagedEdge", Event::command, 29.75, false, true, false},
                    WindowRow{"CommandAtEngagedEdge", Event::command, 30.0, false, false, false},
                    WindowRow{"LiveAtOnce", Event::live, 0.0, false, true, false},
                    WindowRow{"LiveBeforeEngagedEdge", Event::live, 7.75, false, true, false},
                    WindowRow{"LiveAtEngagedEdge", Event::live, 8.0, false, false, false},
                    WindowRow{"PauseAtOnce", Event::sourcePause, 0.0, false, false, true},
                    WindowRow{"PauseBeforeGraceEdge", Event::sourcePause, 1.25, false, false, true},
                    WindowRow{"PauseAtGraceEdge", Event::sourcePause, 1.5, false, false, false},
                    WindowRow{"PauseEndsCommandEngagement", Event::commandThenSourcePause, 0.0, true, false, true},
                    WindowRow{"PauseKeepsCommandStick", Event::commandThenSourcePause, 4.75, true, false, false},
                    WindowRow{"NothingYet", Event::none, 0.0, false, false, false}),
    [](const testing::TestParamInfo<WindowRow>& param) { return std::string(param.param.name); });

} // namespace
