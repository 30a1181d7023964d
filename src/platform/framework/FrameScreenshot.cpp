// The -screenshot option: the last presented frame, written as PNG when the main loop ends.
#include <cstdio>

#include "platform/framework/FrameworkState.h"

void WriteScreenshotIfAsked(FrameworkState& fw)
{
    if (fw.screenshotPath.empty() || !fw.device)
        return;
    std::fprintf(stderr, "Screenshots are not available yet: %s was not written.\n", fw.screenshotPath.c_str());
}
