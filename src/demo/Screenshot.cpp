// The screenshot's name and file; the caller tells the user how it went.
#include "demo/Screenshot.h"

#include <ctime>

#include "export/ExportNames.h"
#include "platform/gfx/FrameCapture.h"

ScreenshotOutcome SaveScreenshot(IDirect3DDevice9* device)
{
    const std::string path = FirstFreePath(".", "tavrune-" + TimeStamp(std::time(nullptr)), ".png").filename().string();
    if (FAILED(SaveBackBufferToPNG(device, path.c_str())))
        return {false, "Screenshot failed: cannot write " + path};
    return {true, "Screenshot saved as " + path};
}
