// The three blend maps painted from a height field (and, after erosion, where the water ran and
// where it laid soil down), in the form Terrain.fx reads: map k's red, green and blue weigh the
// grounds 3k, 3k + 1 and 3k + 2, texel (x, z) belonging to grid point (x, z), and every texel's
// nine bytes adding up to exactly 255.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "grounds/GroundRules.h"

struct ErosionMaps;
class ThreadPool;

struct GroundHeights {
    const float* heights = nullptr;  // width x height, row z at z * width
    int width = 0;
    int height = 0;
    float maxHeight = 1.0f;
    std::array<float, 3> directionToSun{0.0f, 1.0f, 0.0f};
    const ErosionMaps* erosion = nullptr;  // none: no flow, no deposition
};

struct BlendImages {
    int width = 0;
    int height = 0;
    std::array<std::vector<std::uint8_t>, 3> rgb;  // three bytes a texel, row by row
};

// Bytes proportional to the weights that add up to 255: shares rounded down, the bytes still
// missing given to the largest remainders (the earlier ground on a tie). Weights that are all
// zero (or not finite) give everything to grass.
std::array<std::uint8_t, kGroundCount> QuantiseGroundWeights(const GroundWeights& weights);

// What the rules see at grid point (x, z): the slope and facing measured across two grid steps
// each way, the flow and deposition smoothed over their neighbours, so no single texel stands out.
std::vector<GroundSite> GroundSites(const GroundHeights& ground, ThreadPool& pool);

BlendImages PaintBlendMaps(const GroundHeights& ground, ThreadPool& pool);
