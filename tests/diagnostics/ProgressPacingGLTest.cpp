// Progress frames on the offscreen device asked for vertical sync, which then paces its presents
// like a 60 Hz display: a build's frames never wait for it, the frames of the loop do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "diagnostics/Utilities.h"
#include "platform/framework/DXUT.h"
#include "platform/gfx/PresentPacing.h"

namespace {

class ProgressPacing : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DXUTSetCommandLineForTesting({GetParam(), "-quitafterframe:1000"});
        ASSERT_EQ(DXUTInit(true, false), S_OK);
        ASSERT_EQ(DXUTCreateWindow(L"Progress pacing"), S_OK);
        ASSERT_EQ(DXUTCreateDevice(true, 320, 240), S_OK);
        device = DXUTGetD3D9Device();
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override { DXUTShutdown(); }

    IDirect3DDevice9* device = nullptr;
};

TEST_P(ProgressPacing, OnlyTheLoopsFramesWaitAndOnlyWhenVsyncIsForced)
{
    const bool paced = std::string(GetParam()) == "-forcevsync:1";
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.pp.PresentationInterval == D3DPRESENT_INTERVAL_ONE, paced);

    DXUTRender3DEnvironment();
    const UINT afterOneFrame = PacedPresentCount(device);
    EXPECT_EQ(afterOneFrame, paced ? 1u : 0u);

    for (int row = 0; row < 20; ++row)
        ShowProgress("Calculating Lightmap", static_cast<float>(row) / 20.0f);
    EXPECT_EQ(PacedPresentCount(device), afterOneFrame) << "a progress frame waited for the display";

    DXUTRender3DEnvironment();
    EXPECT_EQ(PacedPresentCount(device), paced ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Vsync, ProgressPacing, ::testing::Values("-forcevsync:1", "-forcevsync:0", "-windowed"));

}  // namespace
