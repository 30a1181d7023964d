// The probe window needs the video system; these run on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system/MachineInfo.h"

namespace {

TEST(MachineInfoVideo, ProbeWindowsComeAndGo)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (int round = 0; round < 3; ++round) {
        HWND first = CreateProbeWindow();
        HWND second = CreateProbeWindow();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        DestroyProbeWindow(second);
        DestroyProbeWindow(first);
    }
}

}  // namespace
