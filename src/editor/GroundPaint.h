// The paint brush on the three blend maps as Terrain.fx reads them: map k's red, green and blue
// weigh grounds 3k+1, 3k+2, 3k+3, and the shader divides by the sum of all nine. A dab raises
// the chosen ground's share and lowers the others', and every texel it touches leaves with its
// nine weights summing to exactly 255. The maps are plain memory here (B, G, R, A bytes per
// texel, as the textures hold them); locking the textures is the caller's.
#pragma once

#include <array>

#include "editor/BrushDab.h"
#include "editor/BrushSettings.h"
#include "editor/GridRect.h"

struct BlendLayers {
    int width = 0;   // texels, the same for the three maps
    int height = 0;
    std::array<unsigned char*, 3> bits{};  // texel (0, 0) of each map
    std::array<int, 3> pitch{};            // bytes from one row to the next

    bool Usable() const { return width > 0 && height > 0 && bits[0] && bits[1] && bits[2]; }
};

constexpr float kPaintRate = 6.0f;
constexpr int kWeightTotal = 255;

// The byte offset of a ground's weight within its map's texel (memory order B, G, R, A).
inline int GroundByte(int ground)
{
    return 2 - ground % 3;
}

// The nine weights of a texel, ground order.
std::array<int, kGroundCount> ReadWeights(const BlendLayers& layers, int x, int z);
void WriteWeights(BlendLayers& layers, int x, int z, const std::array<int, kGroundCount>& weights);

// Nine shares (any non-negative sizes) as whole weights summing to exactly kWeightTotal, each
// within a unit of its share; the `favoured` ground's is rounded up, and all-zero shares give it
// the whole weight.
std::array<int, kGroundCount> NormalisedWeights(const std::array<float, kGroundCount>& shares, int favoured);

// The texels of a texelsWide x texelsHigh map that a brush at grid point (x, z) of a terrain
// mapWidth x mapHeight grid points reaches (the maps span the terrain once).
GridRect PaintReach(int texelsWide, int texelsHigh, int mapWidth, int mapHeight, float x, float z, float radius);

// One dab of the paint brush; returns the texels it may have changed.
GridRect ApplyPaintDab(BlendLayers& layers, int mapWidth, int mapHeight, const BrushSettings& settings,
                       const BrushDab& dab);

// The grid points whose look a change of `texels` reaches (for the ground cache).
GridRect GridPointsOfTexels(const GridRect& texels, int texelsWide, int texelsHigh, int mapWidth, int mapHeight);
