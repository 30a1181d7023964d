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

// The lab's settings that rebuild the folder's terrain, the camera's options of `current` kept.
// False, with a line naming terrain.json, for numbers outside the lab's ranges.
bool SettingsForFolder(const ExportFolderSource& source, const LabSettings& current, LabSettings& settings,
                       std::string& problem);
// The light's direction the folder's light map was cast with (towards the sun).
std::array<float, 3> FolderCastTowardsSun(const ExportFolderSource& source);

// The heights come from the folder still (its blend maps go with them).
bool UsesFolderHeights(const LoadedTerrain& loaded, const LabSettings& settings);
// Nothing that shapes or lights the terrain has changed since the load.
bool StillAsLoaded(const LoadedTerrain& loaded, const LabSettings& settings);
