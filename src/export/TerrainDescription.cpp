// terrain.json through nlohmann::json, grouped the way a reader looks for things: the grid,
// the sun, the generator, the command line.
#include "export/TerrainDescription.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdlib>

namespace {

// The double of the float's shortest decimal, which the JSON writer then prints as that decimal.
double AsWritten(float value)
{
    char text[32];
    // to_chars without a precision gives the shortest text that identifies the float, and writes
    // no terminator; the last byte of `text` is held back for it. 0.1f becomes "0.1" and then the
    // double 0.1, where a plain cast would print as 0.10000000149011612.
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text) - 1, value);
    *written.ptr = '\0';
    return std::strtod(text, nullptr);
}

std::array<double, 3> AsWritten(const std::array<float, 3>& values)
{
    return {AsWritten(values[0]), AsWritten(values[1]), AsWritten(values[2])};
}

}  // namespace

std::string TerrainJsonText(const TerrainDescription& d)
{
    // ordered_json keeps the keys in the order written here, where plain json would sort them.
    // ReadTerrainJson looks values up by these group and key names, so a key it requires can't be
    // renamed on one side alone.
    nlohmann::ordered_json json = {
        {"format", "Tavrune terrain export 1"},
        {"created", d.created},
        {"commandLine", d.commandLine},
        {"grid",
         {{"width", d.width},
          {"height", d.height},
          {"maxHeight", AsWritten(d.maxHeight)},
          {"unitsPerGridStep", AsWritten(d.unitsPerGridStep)},
          {"origin", AsWritten(d.gridOrigin)},
          {"axes", "left-handed, y up: grid point (x, z) lies at origin + (x, height, z) * unitsPerGridStep"}}},
        {"heightFiles",
         {{"png", "height.png: 16-bit grey, 0 = height 0, 65535 = maxHeight"},
          {"r32", "height.r32: little-endian 32-bit floats in world units, width per row, height rows"},
          {"raw", "height.raw: 16-bit little-endian unsigned, 0 = height 0, 65535 = maxHeight, width per row"},
          {"rawWidth", d.width},
          {"rawHeight", d.height}}},
        {"sun", {{"directionToSun", AsWritten(d.directionToSun)}, {"castTowardsSun", AsWritten(d.castTowardsSun)}}},
        {"generator",
         {{"seed", d.seed},
          {"noiseSeed", d.noiseSeed},
          {"noiseScale", AsWritten(d.noiseScale)},
          {"persistence", AsWritten(d.persistence)},
          {"octaves", d.octaves},
          {"heightImage", d.heightImage},
          {"patchesPerSide", d.patchesPerSide}}},
        {"mesh", {{"file", "terrain.glb"}, {"baseColorTextureSize", d.textureSize}}},
    };
    // Left out when empty; the reader treats the key as optional and then keeps its own empty
    // string.
    if (!d.heightUnit.empty())
        json["grid"]["heightUnit"] = d.heightUnit;
    // dump throws on text that is not valid UTF-8, so the description's strings must already be
    // UTF-8.
    return json.dump(2) + "\n";
}
