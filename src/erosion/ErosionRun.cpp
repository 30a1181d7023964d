// A step is the water's (rain, flow, soil) and then the ground's sliding; the soil lost over the
// edge is added up row by row in row order, so the total does not depend on the threads either.
#include "erosion/ErosionRun.h"

#include <algorithm>

#include "erosion/ErosionGrid.h"
#include "erosion/ThermalStep.h"

ErosionRun::ErosionRun(const float* heights, int width, int height, const ErosionSettings& settings)
    : settings(settings), rates(RatesFor(settings)), grid(std::make_unique<ErosionGrid>(heights, width, height))
{
    // HydraulicStep adds rain only at its end, so without this first water the first step would
    // have nothing to move.
    RainOnDryGround(*grid, rates);
}

// Defined here, where ErosionGrid is complete, because the unique_ptr must be able to delete it.
ErosionRun::~ErosionRun() = default;

void ErosionRun::Advance(int steps, ThreadPool& pool)
{
    // The end is held to the run's length, and a negative count is taken as 0: at step 295 of 300,
    // asking for 10 runs 5.
    const int end = std::min(settings.iterations, stepsDone + std::max(0, steps));
    if (stepsDone >= end)
        return;
    for (; stepsDone < end; ++stepsDone) {
        HydraulicStep(*grid, rates, pool);
        // Each step overwrites rowLoss, so it has to be added up before the next one runs.
        for (double rowLoss : grid->rowLoss)
            leftOverEdge += rowLoss;
        ThermalStep(*grid, settings.talusDegrees, pool);
    }
    if (Finished())
        LayCarriedSoilDown();
}

void ErosionRun::StopHere()
{
    if (Finished())
        return;
    // Shortening the run makes Finished() true, so later calls to Advance do nothing: stopped at
    // 120 of 300, Steps() gives 120 and Progress() 1.
    settings.iterations = stepsDone;
    LayCarriedSoilDown();
}

void ErosionRun::LayCarriedSoilDown()
{
    for (std::size_t i = 0; i < grid->Cells(); ++i) {
        grid->ground[i] += grid->sediment[i];
        // Emptied so that the same soil cannot be added to the ground twice.
        grid->sediment[i] = 0.0f;
    }
}

float ErosionRun::Progress() const
{
    return settings.iterations > 0 ? static_cast<float>(stepsDone) / static_cast<float>(settings.iterations) : 1.0f;
}

const std::vector<float>& ErosionRun::Ground() const
{
    return grid->ground;
}

int ErosionRun::Width() const
{
    return grid->width;
}

int ErosionRun::Height() const
{
    return grid->height;
}

ErosionMaps ErosionRun::Maps() const
{
    ErosionMaps maps;
    maps.width = grid->width;
    maps.height = grid->height;
    maps.flow = grid->flow;
    maps.deposition.resize(grid->Cells());
    // Before the run has finished, soil still in the water is not counted here.
    for (std::size_t i = 0; i < grid->Cells(); ++i)
        maps.deposition[i] = std::max(0.0f, grid->ground[i] - grid->start[i]);
    return maps;
}

double GroundVolume(const std::vector<float>& heights)
{
    double volume = 0.0;
    for (float h : heights)
        volume += h;
    return volume;
}
