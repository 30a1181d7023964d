// The lab's settings as a terrain description and back: the one place that says which setting
// is which field of terrain.json. Reading and writing the file is the export's; deciding whether
// a scene is still as it was opened is the demo's.
#pragma once

#include <optional>
#include <string>

#include "export/TerrainDescription.h"
#include "lab/LabSettings.h"

// What a description says beyond the lab's settings: facts of the scene as it stands.
struct SceneFacts {
    std::optional<unsigned> rebuildingSeed;  // the -seed that draws the scene's noise again; none when no seed does
    int noiseSeed = 0;                       // what GenerateRandom received
    std::string heightUnit;
    // The erosion and the grounds are those the terrain was built with, whatever the lab holds since.
    LabSettings builtWith;
    // The folder's description while the scene is still as that folder was opened: saving it again
    // writes how the folder's terrain was made, not how the lab would make it.
    std::optional<TerrainDescription> stillAsOpened;
};

// The grid, the maximum height and the sun are the settings'; an export replaces them with the
// built terrain's own. The sun is left out when the settings leave it to the host's light.
TerrainDescription DescribeTerrain(const LabSettings& settings, const SceneFacts& facts);

// The settings that rebuild a described terrain from its heights at `heightsPath`, with what a
// description does not say (the view, the camera's options) kept from `current`. The heights
// stand as they are: already eroded, the noise left to follow their source. False, with the
// reason and `settings` untouched, for numbers outside the lab's ranges.
bool SettingsForDescription(const TerrainDescription& description, const std::string& heightsPath,
                            const LabSettings& current, LabSettings& settings, std::string& refusal);
