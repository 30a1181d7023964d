// One step of loose ground sliding: where the ground falls towards a neighbour more steeply than
// the talus angle, part of the excess slides down, shared among the lower neighbours by how far
// each lies beyond the angle. Nothing slides over the map's edge.
#pragma once

struct ErosionGrid;
class ThreadPool;

// The share of a cell's steepest excess that slides in one step: below a half, so a pair of
// cells never swaps which is higher.
constexpr float kSlideRate = 0.25f;

void ThermalStep(ErosionGrid& grid, float talusDegrees, ThreadPool& pool);
