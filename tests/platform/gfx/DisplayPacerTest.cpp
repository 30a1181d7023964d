// The offscreen device's stand-in for a 60 Hz display: a present waits for the next blank.
#include "platform/gfx/gl/DisplayPacer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(DisplayPacer, APresentWaitsForTheNextBlank)
{
    const gl::DisplayPacer::Clock::time_point start{};
    const gl::DisplayPacer pacer(start, 16667us);
    const struct {
        std::chrono::microseconds presentedAt;
        std::chrono::microseconds wait;
    } cases[] = {
        {0us, 16667us},           // on a blank: the frame just shown is on screen for a whole period
        {1us, 16666us},           // just after it
        {16666us, 1us},           // just before the next
        {16667us, 16667us},       // on the next
        {100000us, 2us},          // five periods and 16665 us in
        {-5000us, 5000us},        // before the first blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(pacer.WaitBefore(start + c.presentedAt), c.wait) << "presented at " << c.presentedAt.count() << " us";
}

}  // namespace
