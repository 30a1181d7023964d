// Two passes: each cell works out what leaves it towards each neighbour, then each cell takes
// what its neighbours send it. Every grain leaving one cell arrives in another.
#include "erosion/ThermalStep.h"

#include <algorithm>
#include <cmath>

#include "erosion/ErosionGrid.h"

namespace {

// The largest height difference a grid step may hold; at 90 degrees no slope exceeds it.
float TalusDrop(float talusDegrees)
{
    // The tangent shoots up near 90 degrees and turns negative past it, so such angles answer
    // infinity, which ThermalStep takes as nothing to slide.
    if (talusDegrees >= 90.0f)
        return HUGE_VALF;
    // Negative angles count as flat: 0 degrees gives a drop of 0, 45 degrees a drop of 1 per grid
    // step.
    return std::tan(std::max(0.0f, talusDegrees) * 3.14159265358979f / 180.0f);
}

// Reads the ground and writes only the slides of its own rows, so bands can run side by side
// without one seeing another's half-done work.
void FindSlides(ErosionGrid& g, float talusDrop, int z0, int z1)
{
    const int w = g.width;
    for (int z = z0; z < z1; ++z) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = g.Index(x, z);
            const float here = g.ground[i];
            // At the map's edge n names no real neighbour; testing `inside` first keeps it from
            // being read.
            const auto excess = [&](bool inside, std::size_t n) {
                return inside ? std::max(0.0f, here - g.ground[n] - talusDrop) : 0.0f;
            };
            const float beyond[kNeighbours] = {excess(x > 0, i - 1), excess(x + 1 < w, i + 1), excess(z > 0, i - w),
                                               excess(z + 1 < g.height, i + w)};
            const float steepest = std::max(std::max(beyond[0], beyond[1]), std::max(beyond[2], beyond[3]));
            const float total = beyond[0] + beyond[1] + beyond[2] + beyond[3];
            // The amount follows the steepest excess and is then split by share: excesses of 3 and
            // 1 move 0.25 * 3 = 0.75, as 0.5625 and 0.1875.
            const float moving = kSlideRate * steepest;
            for (int k = 0; k < kNeighbours; ++k)
                g.slide[i * kNeighbours + k] = total > 0.0f ? moving * (beyond[k] / total) : 0.0f;
        }
    }
}

// Reads slides from rows that may belong to neighbouring bands, so FindSlides must have finished
// over the whole grid first.
void ApplySlides(ErosionGrid& g, int z0, int z1)
{
    const int w = g.width;
    for (int z = z0; z < z1; ++z) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = g.Index(x, z);
            const float* own = &g.slide[i * kNeighbours];
            float arriving = 0.0f;
            if (x > 0)
                arriving += g.slide[(i - 1) * kNeighbours + kRight];
            if (x + 1 < w)
                arriving += g.slide[(i + 1) * kNeighbours + kLeft];
            if (z > 0)
                arriving += g.slide[(i - w) * kNeighbours + kDown];
            if (z + 1 < g.height)
                arriving += g.slide[(i + w) * kNeighbours + kUp];
            g.ground[i] += arriving - (own[kLeft] + own[kRight] + own[kUp] + own[kDown]);
        }
    }
}

}  // namespace

void ThermalStep(ErosionGrid& grid, float talusDegrees, ThreadPool& pool)
{
    const float talusDrop = TalusDrop(talusDegrees);
    if (std::isinf(talusDrop))
        return;
    ForEachRowBand(pool, grid.height, [&](int z0, int z1) { FindSlides(grid, talusDrop, z0, z1); });
    ForEachRowBand(pool, grid.height, [&](int z0, int z1) { ApplySlides(grid, z0, z1); });
}
