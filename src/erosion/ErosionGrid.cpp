// Band size: small enough that two threads share a 16-row map, large enough that handing out a
// band costs little next to its work.
#include "erosion/ErosionGrid.h"

#include <algorithm>
#include <limits>

#include "threads/ThreadPool.h"

namespace {

constexpr int kRowsPerBand = 8;

}  // namespace

ErosionGrid::ErosionGrid(const float* heights, int width, int height)
    : width(width),
      height(height),
      ground(heights, heights + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
      water(Cells(), 0.0f),
      sediment(Cells(), 0.0f),
      nextWater(Cells(), 0.0f),
      nextSediment(Cells(), 0.0f),
      flux(Cells() * kNeighbours, 0.0f),
      slope(Cells(), 0.0f),
      soilShare(Cells(), 0.0f),
      slide(Cells() * kNeighbours, 0.0f),
      flow(Cells(), 0.0f),
      start(ground),
      floor(ground.empty() ? 0.0f : *std::min_element(ground.begin(), ground.end())),
      rowLoss(static_cast<std::size_t>(height), 0.0)
{
}

void ForEachRowBand(ThreadPool& pool, int height, const std::function<void(int z0, int z1)>& rows)
{
    const int bands = (height + kRowsPerBand - 1) / kRowsPerBand;
    pool.ForEach(bands, [&](int band) {
        const int z0 = band * kRowsPerBand;
        rows(z0, std::min(height, z0 + kRowsPerBand));
    });
}
