/*
 * Runs an erosion on a copy of a height map's ground, one step at a time, and writes the heights
 * and their new extremes back only after the last step, so a caller that stops it midway keeps the
 * old map.
 */
#include "erosion/HeightMapErosion.h"

#include <algorithm>
#include <new>

#include "diagnostics/Logger.h"
#include "erosion/ErosionRun.h"
#include "heightfield/HeightMap.h"

std::optional<ErosionMaps> ErodeHeightMap(HeightMap& map, const ErosionSettings& settings, ThreadPool& pool,
                                          const std::function<bool(float)>& keepGoing)
{
    if (!settings.Enabled() || !map.heights || map.width < 1 || map.height < 1)
        return std::nullopt;
    try {
        ErosionRun run(map.heights, map.width, map.height, settings);
        while (!run.Finished()) {
            // Asked before each step and not after the last: a run of 4 steps reports 0, 0.25, 0.5
            // and 0.75.
            if (keepGoing && !keepGoing(run.Progress()))
                return std::nullopt;
            run.Advance(1, pool);
        }
        CopyErodedGround(map, run);
        LOG_INFO("Terrain eroded: " << run.Steps() << " steps; soil carried over the edge: " << run.LeftOverEdge()
                                    << ". Height min: " << map.lowest << " max: " << map.highest);
        return run.Maps();
    } catch (const std::bad_alloc&) {
        LOG_ERROR("Not enough memory to erode the terrain; it is left as it was.");
        return std::nullopt;
    }
}

void CopyErodedGround(HeightMap& map, const ErosionRun& run)
{
    const std::vector<float>& ground = run.Ground();
    // The copy below writes the run's full cell count into the map's array, so a map of another
    // size is left alone.
    if (!map.heights || run.Width() != map.width || run.Height() != map.height)
        return;
    std::copy(ground.begin(), ground.end(), map.heights);
    const auto [low, high] = std::minmax_element(ground.begin(), ground.end());
    map.lowest = *low;
    map.highest = *high;
}
