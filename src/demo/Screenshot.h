// Writing the frame on screen (F12) as tavrune-<date>-<time>.png in the working folder.
#pragma once

#include <string>

#include "platform/gfx/D3D9.h"

struct ScreenshotOutcome {
    bool saved;
    // What the HUD and the log say of it, naming the file.
    std::string line;
};

// Writes `device`'s back buffer under the first free name for this second.
ScreenshotOutcome SaveScreenshot(IDirect3DDevice9* device);
