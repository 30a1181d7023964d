#include "app/FrameRateStatistics.h"

#include <gtest/gtest.h>

namespace {

class FrameRateStatistics : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameRateStatisticsForTesting(); }
    void TearDown() override { ResetFrameRateStatisticsForTesting(); }
    FrameRateRecord record{0.0f, 0.0f, 1000.0f};

    // Runs one second and a frame of frames at `fps`, so exactly one sample is taken.
    void RunSecondAt(float fps)
    {
        int samples = 0;
        for (int frame = 0; frame <= static_cast<int>(fps); ++frame)
            samples += AdvanceFrameRateStatistics(1.0f / fps, fps, record) ? 1 : 0;
        EXPECT_EQ(samples, 1);
    }
};

}  // namespace

TEST_F(FrameRateStatistics, AverageBestAndWorst)
{
    RunSecondAt(60.0f);
    RunSecondAt(20.0f);
    EXPECT_EQ(record.averageFps, 40.0f);
    EXPECT_EQ(record.bestFps, 60.0f);
    EXPECT_EQ(record.worstFps, 20.0f);
}

TEST_F(FrameRateStatistics, RatesOfThirtyOrMoreNeverBecomeTheWorst)
{
    RunSecondAt(30.0f);
    RunSecondAt(45.0f);
    EXPECT_EQ(record.worstFps, 1000.0f);
}

TEST_F(FrameRateStatistics, ExactlyOneSecondDoesNotSample)
{
    EXPECT_FALSE(AdvanceFrameRateStatistics(0.5f, 60.0f, record));
    EXPECT_FALSE(AdvanceFrameRateStatistics(0.5f, 60.0f, record));
    EXPECT_TRUE(AdvanceFrameRateStatistics(0.25f, 60.0f, record));
    // The timer restarts from zero: the 0.25 s beyond the second is dropped.
    EXPECT_FALSE(AdvanceFrameRateStatistics(0.9f, 60.0f, record));
}
