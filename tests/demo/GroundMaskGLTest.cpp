// The demo leaves the ground under its opaque overlays (the thumbnails, the lab) undrawn: its
// frames must look exactly as they do with every pixel of ground drawn.
#include <string>

#include "DemoFrames.h"

namespace {

class GroundMask : public DemoFrameTest {};

const View kViews[] = {
    {"start view", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}},
    {"overview", {-170.0f, 50.0f, -170.0f}, {20.0f, 0.0f, 20.0f}},
    {"low, into the hills", {-60.0f, 8.0f, 40.0f}, {40.0f, 6.0f, 40.0f}},
};

}  // namespace

TEST_F(GroundMask, FramesAreTheSameWithTheGroundUnderTheOverlaysLeftOut)
{
    // The statistics at the top change from frame to frame; nothing below them does.
    const RECT belowStatistics{0, 150, 800, 600};
    for (const bool labOpen : {false, true}) {
        if (demo->lab.IsOpen() != labOpen)
            demo->lab.Toggle();
        for (const View& view : kViews) {
            SCOPED_TRACE(std::string(view.name) + (labOpen ? ", lab open" : ", lab closed"));
            Look(view);
            SettleGroundCache();
            demo->masksGroundUnderOverlays = false;
            const Frame whole(device);
            demo->masksGroundUnderOverlays = true;
            const Frame masked(device);
            EXPECT_EQ(masked.DifferingPixels(whole, belowStatistics), 0);
        }
    }
}
