// Progress frames on the offscreen device asked for vertical sync, which then paces its presents
// like a 60 Hz display: a build's frames never wait for it, the frames of the loop do. And a
// progress frame that would show what the window already shows is not drawn again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "diagnostics/ProgressLayout.h"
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

UINT Presents(IDirect3DDevice9* device)
{
    UINT count = 0;
    EXPECT_EQ(device->GetLastPresentCount(&count), D3D_OK);
    return count;
}

TEST_P(ProgressPacing, OnlyFramesThatLookDifferentFromTheOneShownArePresented)
{
    const UINT start = Presents(device);
    ShowProgress("Calculating Lightmap", 0.5f);
    ShowProgress("Calculating Lightmap", 0.5f);
    ShowProgress("Calculating Lightmap", 0.5001f);  // the bar ends on the same pixel
    EXPECT_EQ(Presents(device), start + 1);
    ShowProgress("Smoothing the Lightmap", 0.5f);
    EXPECT_EQ(Presents(device), start + 2) << "a new caption is a new picture";

    DXUTRender3DEnvironment();
    ShowProgress("Smoothing the Lightmap", 0.5f);
    EXPECT_EQ(Presents(device), start + 4) << "the loop's frame replaced the progress frame";

    // A light map's rows: one frame for each place the bar ends at.
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    for (const int rows : {256, 2048}) {
        const UINT before = Presents(device);
        UINT barEnds = 0;
        LONG previousEnd = -1000;
        for (int row = 0; row < rows; ++row) {
            const float fraction = static_cast<float>(row) / static_cast<float>(rows);
            ShowProgress("Calculating Lightmap", fraction);
            const LONG end = ComputeProgressLayout(backBuffer->Width, backBuffer->Height, fraction).fill.x2;
            barEnds += end != previousEnd ? 1 : 0;
            previousEnd = end;
        }
        EXPECT_EQ(Presents(device) - before, barEnds) << rows << " rows";
        EXPECT_LE(barEnds, 397u);
    }
}

INSTANTIATE_TEST_SUITE_P(Vsync, ProgressPacing, ::testing::Values("-forcevsync:1", "-forcevsync:0", "-windowed"));

}  // namespace
