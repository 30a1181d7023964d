// The global clock and the frame-rate figure, driven with made-up instants.
#include "platform/framework/FrameTimer.h"

#include <gtest/gtest.h>

namespace {

using Clock = FrameTimer::Clock;

// Turns seconds into time points of the timer's clock, so the tests pass exact instants and never
// wait. The timer tests start it at one instant, advance it to others and compare total and
// per-frame time, with pauses in between. The counter tests feed it presentation times in plain
// seconds and read the averaged rate.
Clock::time_point At(double seconds)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

TEST(FrameTimer, ElapsedIsTheTimeBetweenFrames)
{
    FrameTimer timer;
    timer.Start(At(10.0));
    double time = -1.0;
    float elapsed = -1.0f;
    timer.Advance(At(10.25), &time, &elapsed);
    EXPECT_DOUBLE_EQ(time, 0.25);
    EXPECT_FLOAT_EQ(elapsed, 0.25f);
    timer.Advance(At(10.5), &time, &elapsed);
    EXPECT_DOUBLE_EQ(time, 0.5);
    EXPECT_FLOAT_EQ(elapsed, 0.25f);
}

TEST(FrameTimer, PausedTimeIsLeftOutAndPausesNest)
{
    FrameTimer timer;
    timer.Start(At(0.0));
    double time = 0.0;
    float elapsed = 0.0f;
    timer.Advance(At(1.0), &time, &elapsed);
    timer.Pause(true, At(1.0));
    // A second pause only deepens the first: the stopped time still runs from 1.0, and two resumes
    // are needed to end it.
    timer.Pause(true, At(1.5));
    timer.Advance(At(2.0), &time, &elapsed);
    EXPECT_DOUBLE_EQ(time, 1.0);
    EXPECT_EQ(elapsed, 0.0f);
    timer.Pause(false, At(3.0));
    EXPECT_TRUE(timer.IsPaused());
    timer.Pause(false, At(4.0));
    EXPECT_FALSE(timer.IsPaused());
    timer.Advance(At(4.5), &time, &elapsed);
    // The clock stood from 1.0 to 4.0, so 4.5 less 3.0 gives 1.5, and the frame gets only the 0.5
    // since the resume.
    EXPECT_DOUBLE_EQ(time, 1.5);
    EXPECT_FLOAT_EQ(elapsed, 0.5f);
    timer.Pause(false, At(5.0));
    EXPECT_FALSE(timer.IsPaused()) << "an unmatched resume changes nothing";
}

TEST(FrameTimer, ClockGoingBackwardsCountsAsNoTime)
{
    FrameTimer timer;
    timer.Start(At(5.0));
    double time = 0.0;
    float elapsed = 0.0f;
    timer.Advance(At(4.0), &time, &elapsed);
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(elapsed, 0.0f);
}

TEST(FpsCounter, SixtyFramesASecond)
{
    FpsCounter counter;
    EXPECT_EQ(counter.Fps(), 0.0f);
    for (int i = 1; i <= 120; ++i)
        counter.FramePresented(i / 60.0);
    EXPECT_NEAR(counter.Fps(), 60.0f, 0.01f);
}

TEST(FpsCounter, EarlyReadingIsTheRateSoFar)
{
    FpsCounter counter;
    for (int i = 1; i <= 10; ++i)
        counter.FramePresented(i * 0.05);
    // Ten frames by 0.5 seconds give 20, read before a full second has passed.
    EXPECT_NEAR(counter.Fps(), 20.0f, 0.01f);
}

TEST(FpsCounter, HoldsBetweenWindows)
{
    FpsCounter counter;
    for (int i = 1; i <= 4; ++i)
        counter.FramePresented(i * 0.25);
    EXPECT_NEAR(counter.Fps(), 4.0f, 0.01f);
    // One frame in the 0.1 seconds since the last reading would be 10 per second if the figure
    // were worked out now.
    counter.FramePresented(1.1);
    EXPECT_NEAR(counter.Fps(), 4.0f, 0.01f) << "a window still open does not change the figure";
}

}  // namespace
