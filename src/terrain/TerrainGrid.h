// Where grid points of a height map lie in the world: one unit per grid step, centred on the
// origin in x and z. Every user of the grid goes through these so positions agree to the bit.
#pragma once

inline float GridToWorld(int index, int gridSize)
{
    return static_cast<float>(index) - static_cast<float>(gridSize) * 0.5f;
}
