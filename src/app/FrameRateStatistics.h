// Frame-rate sampling shared by every App: about once a second the current rate is folded into
// the running average, the best and the worst (only rates under 30 count as worst).
#pragma once

struct FrameRateRecord {
    float averageFps;
    float bestFps;
    float worstFps;
};

// Adds `elapsed` to the sample timer; once it exceeds one second, takes `currentFps` as a sample
// and restarts the timer from zero. Returns whether a sample was taken.
bool AdvanceFrameRateStatistics(float elapsed, float currentFps, FrameRateRecord& record);
void ResetFrameRateStatisticsForTesting();
