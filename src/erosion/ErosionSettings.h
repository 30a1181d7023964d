// What an erosion run is asked for: how long it rains, how much soil the water can carry and the
// angle at which loose ground stops sliding. Zero iterations means no erosion, the default, so a
// build that was not asked for it makes the terrain it always made.
#pragma once

struct ErosionSettings {
    int iterations = 0;          // time steps of rain, flow and sliding; 0: off
    float rain = 1.0f;           // rain per step, relative to the model's own rate
    float capacity = 1.0f;       // soil a unit of moving water carries, relative to the model's own
    float talusDegrees = 50.0f;  // ground steeper than this slides down; 90: nothing slides

    bool Enabled() const { return iterations > 0; }
    bool operator==(const ErosionSettings& other) const
    {
        return iterations == other.iterations && rain == other.rain && capacity == other.capacity &&
               talusDegrees == other.talusDegrees;
    }
    bool operator!=(const ErosionSettings& other) const { return !(*this == other); }
};

// The ranges the options and the lab accept.
constexpr int kMinErosionIterations = 0, kMaxErosionIterations = 5000;
constexpr double kMinRain = 0.0, kMaxRain = 10.0;
constexpr double kMinCapacity = 0.0, kMaxCapacity = 10.0;
constexpr double kMinTalus = 0.0, kMaxTalus = 90.0;
// What the lab's erosion slider turns erosion on with, and the benchmarks run.
constexpr int kLabErosionIterations = 300;
// The steps the lab runs between two pictures of an erosion in progress.
constexpr int kErosionStepsPerUpdate = 10;
