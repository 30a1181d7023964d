// The sun's re-cast rule, frame by frame: what a hand dragging, pausing and letting go of the
// slider gets on small and large maps, with quick frames and with slow ones.
#include <gtest/gtest.h>

#include <vector>

#include "lab/SunRecastSchedule.h"

namespace {

using Action = SunRecastSchedule::Action;

// 65536 and 1048576 points, one on each side of the size from which dragging only shades. The LL
// suffix makes the products long long, the type the grid size is passed on in.
constexpr long long kSmallMap = 256LL * 256LL;
constexpr long long kLargeMap = 1024LL * 1024LL;

// One call of OnFrame: its time, whether the sun moved in this frame, whether the slider is held,
// and the action that must come back.
struct FrameStep {
    double time;
    bool moved;
    bool held;
    Action expected;
};

struct Case {
    const char* name;
    long long gridPoints;
    std::vector<FrameStep> frames;
};

TEST(SunRecastSchedule, CastsWhenTheHandStopsOrLetsGo)
{
    // A rest takes both time and still frames. With quick frames nothing is cast 0.10 after the
    // last move, but at 0.13 it is. With slow ones, two still frames reaching 0.30 after the move
    // are not enough, and the third casts. Once the exact cast is made, letting go later asks for
    // no second one.
    const std::vector<Case> cases = {
        {"a small map casts on every move",
         kSmallMap,
         {{0.00, true, true, Action::Exact}, {0.02, false, true, Action::None}, {0.04, true, true, Action::Exact},
          {0.06, false, false, Action::None}}},
        {"a large map shades while dragged and casts on release",
         kLargeMap,
         {{0.00, true, true, Action::Shading}, {0.02, true, true, Action::Shading}, {0.04, false, true, Action::None},
          {0.06, true, true, Action::Shading}, {0.08, false, false, Action::Exact}, {0.10, false, false, Action::None}}},
        {"a large map casts once a held slider rests, once",
         kLargeMap,
         {{0.00, true, true, Action::Shading}, {0.02, false, true, Action::None}, {0.04, false, true, Action::None},
          {0.10, false, true, Action::None}, {0.13, false, true, Action::Exact}, {0.15, false, true, Action::None},
          {0.40, false, false, Action::None}}},
        {"slow frames with a still frame now and then are no rest",
         kLargeMap,
         {{0.00, true, true, Action::Shading}, {0.15, false, true, Action::None}, {0.30, true, true, Action::Shading},
          {0.45, false, true, Action::None}, {0.60, false, true, Action::None}, {0.75, true, true, Action::Shading},
          {0.90, false, true, Action::None}, {1.05, false, true, Action::None}, {1.20, false, true, Action::Exact}}},
        {"a large map moved without a held slider casts at once",
         kLargeMap,
         {{0.00, true, false, Action::Exact}, {0.02, false, false, Action::None}}},
    };
    for (const Case& c : cases) {
        // The schedule remembers earlier frames, so each row needs its own, and the frames must be
        // fed in order of time.
        SunRecastSchedule schedule;
        for (size_t k = 0; k < c.frames.size(); ++k) {
            const FrameStep& step = c.frames[k];
            EXPECT_EQ(schedule.OnFrame(step.time, step.moved, step.held, c.gridPoints), step.expected)
                << c.name << ", frame " << k;
        }
    }
}

TEST(SunRecastSchedule, ARebuildDropsTheCastStillDue)
{
    SunRecastSchedule schedule;
    // Shading alone leaves an exact cast due, which is what Pending reports.
    EXPECT_EQ(schedule.OnFrame(0.0, true, true, kLargeMap), Action::Shading);
    EXPECT_TRUE(schedule.Pending());
    schedule.Cancel();
    EXPECT_FALSE(schedule.Pending());
    // The slider is let go here, which in the table above brings the exact cast; after Cancel it
    // must bring nothing.
    EXPECT_EQ(schedule.OnFrame(1.0, false, false, kLargeMap), Action::None);
}

}  // namespace
