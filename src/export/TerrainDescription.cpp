// terrain.json through nlohmann::json, grouped the way a reader looks for things: the grid,
// the sun, the generator, the command line.
#include "export/TerrainDescription.h"

#include <nlohmann/json.hpp>

std::string TerrainJsonText(const TerrainDescription& d)
{
    const nlohmann::ordered_json json = {
        {"format", "Tavrune terrain export 1"},
        {"created", d.created},
        {"commandLine", d.commandLine},
        {"grid",
         {{"width", d.width},
          {"height", d.height},
          {"maxHeight", d.maxHeight},
          {"unitsPerGridStep", d.unitsPerGridStep},
          {"origin", d.gridOrigin},
          {"axes", "left-handed, y up: grid point (x, z) lies at origin + (x, height, z) * unitsPerGridStep"}}},
        {"heightFiles",
         {{"png", "height.png: 16-bit grey, 0 = height 0, 65535 = maxHeight"},
          {"r32", "height.r32: little-endian 32-bit floats in world units, width per row, height rows"}}},
        {"sun", {{"directionToSun", d.directionToSun}}},
        {"generator",
         {{"seed", d.seed},
          {"noiseSeed", d.noiseSeed},
          {"noiseScale", d.noiseScale},
          {"persistence", d.persistence},
          {"octaves", d.octaves},
          {"heightImage", d.heightImage},
          {"patchesPerSide", d.patchesPerSide}}},
        {"mesh", {{"file", "terrain.glb"}, {"baseColorTextureSize", d.textureSize}}},
    };
    return json.dump(2) + "\n";
}
