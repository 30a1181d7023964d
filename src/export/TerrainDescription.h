// What terrain.json says about an exported terrain: enough to place the height files in a
// world, light it as the demo does, and rebuild it with the demo's command line.
#pragma once

#include <array>
#include <string>

struct TerrainDescription {
    int width = 0;
    int height = 0;
    float maxHeight = 0.0f;
    float unitsPerGridStep = 1.0f;
    std::array<float, 3> gridOrigin{};          // world position of grid point (0, 0) at height 0
    std::array<float, 3> directionToSun{};      // unit vector from the ground towards the light
    // The direction towards the light exactly as the light map was cast with it (not normalised),
    // so that loading the folder casts the very same light map.
    std::array<float, 3> castTowardsSun{};
    // What one world unit of height is in the source's own terms ("12.5 m"); empty for the
    // generator's own terrains.
    std::string heightUnit;
    unsigned seed = 0;                          // the -seed option that rebuilds this terrain
    int noiseSeed = 0;                          // what GenerateRandom received
    float noiseScale = 0.0f;
    float persistence = 0.0f;
    int octaves = 0;
    int patchesPerSide = 0;
    std::string heightImage;
    std::string commandLine;
    int textureSize = 0;                        // the baked base colour of terrain.glb
    std::string created;                        // local time, ISO 8601
};

// Numbers are written as their shortest decimals that read back as the same float: 0.6f as 0.6,
// as the command line writes it, not as 0.6000000238418579.
std::string TerrainJsonText(const TerrainDescription& description);

// Reads what TerrainJsonText wrote. False with a reason ("not JSON: ...", "grid.width is missing")
// for text that is not such a description; sizes are checked to be 2 .. kMaxDescribedSide.
constexpr int kMaxDescribedSide = 2048;
bool ReadTerrainJson(const std::string& text, TerrainDescription& description, std::string& reason);
