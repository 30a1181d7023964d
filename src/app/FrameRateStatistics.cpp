// The process-wide sampling state, in single precision like the figures it produces.
#include "app/FrameRateStatistics.h"

namespace {

float fpsSampleTimer = 0.0f;
float fpsSampleSum = 0.0f;
float fpsSampleCount = 0.0f;

}  // namespace

// `record` belongs to the caller, but timer, sum and count are shared by the process, so callers
// with separate records still feed one average.
bool AdvanceFrameRateStatistics(float elapsed, float currentFps, FrameRateRecord& record)
{
    fpsSampleTimer += elapsed;
    if (!(fpsSampleTimer > 1.0f))
        return false;
    fpsSampleSum += currentFps;
    fpsSampleCount += 1.0f;
    record.averageFps = fpsSampleSum / fpsSampleCount;
    if (currentFps > record.bestFps)
        record.bestFps = currentFps;
    if (currentFps < record.worstFps && currentFps < 30.0f)
        record.worstFps = currentFps;
    // The excess is dropped: frames of 0.4 s sample at 1.2 s, and the next count starts from 0,
    // not 0.2.
    fpsSampleTimer = 0.0f;
    return true;
}

void ResetFrameRateStatisticsForTesting()
{
    fpsSampleTimer = fpsSampleSum = fpsSampleCount = 0.0f;
}
