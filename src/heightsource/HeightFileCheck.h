// A file offered as the height source (dropped on the window, chosen in the browser), tried
// before the lab takes it: one that cannot be read leaves the scene and the lab as they are.
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/D3D9.h"

struct HeightFileVerdict {
    bool usable = false;
    std::string labLine;                 // what the lab's status says either way
    std::optional<std::string> hudLine;  // a refusal the HUD shows as well
};

// Full-precision files are read whole; images are loaded at `probeWidth` x `probeHeight` (the
// scene's size, or a small one before any scene). A refusal is logged as an error.
HeightFileVerdict CheckHeightFile(IDirect3DDevice9* device, const std::string& file, int probeWidth, int probeHeight);
