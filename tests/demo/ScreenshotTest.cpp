// A screenshot the device cannot give says so, naming the file it would have written.
#include "demo/Screenshot.h"

#include <gtest/gtest.h>

#include "platform/gfx/NullDevice.h"

TEST(Screenshot, ADeviceWithoutAPictureIsAFailureThatNamesTheFile)
{
    IDirect3DDevice9* device = CreateNullDevice();
    ASSERT_NE(device, nullptr);
    const ScreenshotOutcome outcome = SaveScreenshot(device);
    device->Release();
    EXPECT_FALSE(outcome.saved);
    const std::string expectedStart = "Screenshot failed: cannot write tavrune-";
    EXPECT_EQ(outcome.line.rfind(expectedStart, 0), 0u) << outcome.line;
    EXPECT_EQ(outcome.line.substr(outcome.line.size() - 4), ".png") << outcome.line;
}
