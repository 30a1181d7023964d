// A terrain opened from an export folder: what the lab's settings must be to build it again,
// and whether the scene built from the lab's settings is still that terrain, so that saving it
// again writes the folder's own description (seed, command line, height image) unchanged.
#pragma once

#include <array>
#include <string>

#include "export/TerrainDescription.h"
#include "heightsource/ExportFolderSource.h"
#include "lab/LabSettings.h"

struct LoadedTerrain {
    std::string folder;
    TerrainDescription description;
    LabSettings settings;  // as the load set them
    std::array<std::string, 3> blendMaps;  // empty where the folder has none
};

// An export folder read, with the lab's settings that rebuild its terrain: what opening it adopts.
struct FolderToOpen {
    ExportFolderSource source;
    LabSettings settings;
    // The light's direction the folder's light map was cast with.
    std::array<float, 3> CastTowardsSun() const { return source.description.castTowardsSun; }
};

// Reads `folder` and maps it to the lab's settings, the camera's options of `current` kept.
// False, with one line naming the folder or the file and the reason, when the folder cannot be
// read or holds numbers outside the lab's ranges.
bool ReadFolderToOpen(const std::string& folder, const LabSettings& current, FolderToOpen& opened, std::string& problem);

// The heights come from the folder still (its blend maps go with them).
bool UsesFolderHeights(const LoadedTerrain& loaded, const LabSettings& settings);
// Nothing that shapes or lights the terrain has changed since the load.
bool StillAsLoaded(const LoadedTerrain& loaded, const LabSettings& settings);
