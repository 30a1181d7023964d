// Erosion as a step of a scene build: a height map eroded in place, with progress and a way to
// stop, and one log line saying what the run did.
#pragma once

#include <functional>
#include <optional>

#include "erosion/ErosionMaps.h"
#include "erosion/ErosionSettings.h"

class ErosionRun;
class HeightMap;
class ThreadPool;

// Erodes `map` as `settings` ask, over `pool`. keepGoing(fraction done) is asked between steps;
// when it says no, or the run's memory cannot be had, the map is left as it was and nothing is
// returned. Erosion off returns nothing and touches nothing.
std::optional<ErosionMaps> ErodeHeightMap(HeightMap& map, const ErosionSettings& settings, ThreadPool& pool,
                                          const std::function<bool(float)>& keepGoing);

// Puts a run's ground into `map` and measures its extremes again.
void CopyErodedGround(HeightMap& map, const ErosionRun& run);
