// Which of the nine ground textures a point of the terrain wears, from what the ground is like
// there: rock where it is steep, scree and sand where the water laid soil down, wet soil or sand
// along strong water, grass where it is gentle, snow high up on gentle ground facing the sun.
// Every weight changes smoothly with its inputs, so neighbouring points never jump.
#pragma once

#include <array>

// The textures' order in the blend maps (three grounds to a map, red, green, blue).
enum Ground : int { kSand, kGrass, kDryGrass, kMoss, kDirt, kGravel, kRock, kCliff, kSnow, kGroundCount };

struct GroundSite {
    float height = 0.0f;      // world units
    float maxHeight = 1.0f;   // the terrain's ceiling: snow lies at a share of it
    float slope = 0.0f;       // rise over run
    float sunward = 0.0f;     // cosine between the ground's normal and the direction to the sun
    float flow = 0.0f;        // 0 .. 1: how strong the water running here was, on a log scale
    float deposition = 0.0f;  // world units of soil the water laid down here
};

using GroundWeights = std::array<float, kGroundCount>;

GroundWeights WeighGrounds(const GroundSite& site);
// The ground with the largest weight (the first on a tie).
Ground StrongestGround(const GroundWeights& weights);
