// A height source read at full precision: 16-bit grey PNG, .r32 floats, 16-bit little-endian
// .raw and SRTM .hgt tiles. Every reader checks a size it reads against the file's length and
// kMaxSourceSide before using it, and refuses a broken file with one line naming it and why.
// 8-bit images (and every other image format) stay with the grey-image loader.
#pragma once

#include <string>

#include "heightsource/HeightGrid.h"

enum class HeightFormat { Image8, Png16, R32, Raw16, Hgt };

// By the name's extension; a .png is a Png16 source when its header says 16-bit grey.
HeightFormat HeightFormatOf(const std::string& path);
bool IsFullPrecisionSource(const std::string& path);

struct HeightSource {
    HeightGrid grid;
    // The source values that become height 0 and the maximum height; anything between is
    // scaled linearly, so the terrain keeps the source's shape.
    float low = 0.0f;
    float high = 0.0f;
    // What a source value counts in ("m", "16-bit steps", "world units").
    std::string unit;
    int filledVoids = 0;  // .hgt cells of -32768 filled from their neighbours
    // One line for the lab and the log: size, format, range, voids.
    std::string summary;
};

// False with `problem` set to "<path>: <reason>".
bool ReadHeightSource(const std::string& path, HeightSource& source, std::string& problem);

// What one world unit of height is in the source's terms, for a map of `maxHeight`:
// "1 unit = 12.5 m".
std::string HeightUnitText(const HeightSource& source, float maxHeight);

// The source scaled to 0 .. maxHeight and resampled to `side` x `side`, row by row. A source
// whose range is 0 .. maxHeight at the map's own size is taken bit for bit.
std::vector<float> HeightsForMap(const HeightSource& source, int side, float maxHeight);
