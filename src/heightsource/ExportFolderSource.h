// An export folder read back: terrain.json, height.r32 (whole and checked, so a broken folder is
// refused before anything changes) and the blend maps it holds.
#pragma once

#include <array>
#include <string>

#include "export/TerrainDescription.h"
#include "heightsource/HeightSource.h"

struct ExportFolderSource {
    std::string folder;
    TerrainDescription description;
    std::string heightsPath;  // folder/height.r32
    HeightSource heights;
    // blend-weights-1.png .. -3.png; empty where the folder has none.
    std::array<std::string, 3> blendMaps;
};

// False with `problem` set to one line naming the folder or the file and the reason.
bool ReadExportFolder(const std::string& folder, ExportFolderSource& source, std::string& problem);
