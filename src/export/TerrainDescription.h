// What terrain.json says about an exported terrain: enough to place the height files in a
// world, light it as the demo does, and rebuild it with the demo's command line.
#pragma once

#include <array>
#include <string>

struct TerrainDescription {
    int width = 0;
    int height = 0;
    double maxHeight = 0.0;
    double unitsPerGridStep = 1.0;
    std::array<float, 3> gridOrigin{};          // world position of grid point (0, 0) at height 0
    std::array<float, 3> directionToSun{};      // unit vector from the ground towards the light
    unsigned seed = 0;                          // the -seed option that rebuilds this terrain
    int noiseSeed = 0;                          // what GenerateRandom received
    double noiseScale = 0.0;
    double persistence = 0.0;
    int octaves = 0;
    int patchesPerSide = 0;
    std::string heightImage;
    std::string commandLine;
    int textureSize = 0;                        // the baked base colour of terrain.glb
    std::string created;                        // local time, ISO 8601
};

std::string TerrainJsonText(const TerrainDescription& description);
