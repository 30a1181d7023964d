// One time step of the water: rain, flow between neighbouring cells through virtual pipes driven
// by the difference of their water surfaces, soil picked up where the water can carry more than
// it does and dropped where it carries too much, and soil moved along with the water that moves.
// Water reaching the map's edge flows off it, taking its soil along (counted in rowLoss).
#pragma once

struct ErosionGrid;
struct ErosionSettings;
class ThreadPool;

// The model's own rates, which the settings' rain and capacity scale.
struct HydraulicRates {
    float timeStep = 0.05f;
    float gravity = 9.81f;
    float rain = 0.008f;       // water depth per unit time
    float capacity = 0.2f;     // soil carried per unit of speed times slope
    float pickUp = 0.3f;       // share of the missing load taken from the ground in a step
    float dropping = 0.3f;     // share of the excess load laid down in a step
    float evaporation = 0.5f;  // share of the water gone per unit time
    float leastSlope = 0.02f;  // water on flat ground still carries a little
    float thinFilm = 0.001f;   // the depth below which water's speed is not told apart
    float fullDepth = 0.05f;   // water this deep carries as much as its speed allows
    float fastest = 4.0f;      // no water carries as if faster than this
};

HydraulicRates RatesFor(const ErosionSettings& settings);

// Adds the rain of the first step; a run starts with it.
void RainOnDryGround(ErosionGrid& grid, const HydraulicRates& rates);
// One step; leaves the water of the next step's rain on the ground.
void HydraulicStep(ErosionGrid& grid, const HydraulicRates& rates, ThreadPool& pool);
