// Turns a stroke's frames into dabs. The cursor may jump far between two slow frames; the dabs
// are laid along the way it went, a quarter radius apart at most, and share the frame's time, so
// what a stroke leaves depends on where and how long the hand moved, not on the frame rate.
#pragma once

#include <vector>

#include "editor/BrushDab.h"

class StrokePath {
public:
    // A frame longer than this (a stall) counts as this long, so a hitch does not pour a
    // second of brush into one spot.
    static constexpr float kLongestStepSeconds = 0.25f;

    // Starts at grid point (x, z); `stroke` holds what stays fixed for the stroke (invert,
    // flatten height, seed).
    void Begin(float x, float z, const BrushDab& stroke);
    // The dabs of a frame that moved the brush to (x, z) over `seconds`.
    std::vector<BrushDab> Step(float x, float z, float seconds, float radius);
    bool Active() const { return active; }
    void End() { active = false; }
    float LastX() const { return lastX; }
    float LastZ() const { return lastZ; }

private:
    BrushDab fixed;
    float lastX = 0.0f;
    float lastZ = 0.0f;
    bool active = false;
};
