// An erosion run over a copy of a height field, advanced a few steps at a time so that a caller
// can show the ground between steps or stop; once its last step has run, the soil the water still
// carries is laid down where it is, and the ground holds all the soil it started with except what
// the water took over the map's edge. The same heights and settings give the same bytes for any
// number of threads, and whether the steps are run at once or a few at a time.
#pragma once

#include <memory>
#include <vector>

#include "erosion/ErosionMaps.h"
#include "erosion/ErosionSettings.h"
#include "erosion/HydraulicStep.h"

struct ErosionGrid;
class ThreadPool;

class ErosionRun {
public:
    // Copies `heights` (width x height, row by row); throws std::bad_alloc when the run's arrays
    // do not fit in memory.
    ErosionRun(const float* heights, int width, int height, const ErosionSettings& settings);
    ~ErosionRun();
    ErosionRun(const ErosionRun&) = delete;
    ErosionRun& operator=(const ErosionRun&) = delete;

    // Runs up to `steps` more steps; the last step of the run also lays the carried soil down.
    void Advance(int steps, ThreadPool& pool);
    // Ends the run after the steps done so far, laying the carried soil down: the ground is then
    // what a run of StepsDone() steps gives.
    void StopHere();
    int StepsDone() const { return stepsDone; }
    int Steps() const { return settings.iterations; }
    bool Finished() const { return stepsDone >= settings.iterations; }
    float Progress() const;

    // The ground as it stands: the finished terrain once Finished(), the ground under the water
    // (without the soil it carries) before.
    const std::vector<float>& Ground() const;
    int Width() const;
    int Height() const;
    ErosionMaps Maps() const;
    // Soil the water carried over the map's edge so far, as a volume (height x grid cells).
    double LeftOverEdge() const { return leftOverEdge; }

private:
    void LayCarriedSoilDown();

    ErosionSettings settings;
    HydraulicRates rates;
    std::unique_ptr<ErosionGrid> grid;
    int stepsDone = 0;
    double leftOverEdge = 0.0;
};

// The sum of a height field, in double precision: the volume of the ground above 0.
double GroundVolume(const std::vector<float>& heights);
