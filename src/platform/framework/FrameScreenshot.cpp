// The -screenshot option: the last presented frame, written as PNG when the main loop ends.
// The device keeps the presented picture in its back buffer, so reading it now is exact.
#include <cstdio>

#include "platform/framework/FrameworkState.h"
#include "platform/gfx/FrameCapture.h"

void WriteScreenshotIfAsked(FrameworkState& fw)
{
    if (fw.screenshotPath.empty() || !fw.device)
        return;
    const HRESULT hr = SaveBackBufferToPNG(fw.device, fw.screenshotPath.c_str());
    if (FAILED(hr))
        std::fprintf(stderr, "The screenshot %s could not be written (error 0x%08X).\n", fw.screenshotPath.c_str(),
                     static_cast<unsigned>(hr));
}
