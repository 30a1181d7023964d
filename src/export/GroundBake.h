// The terrain's colour baked into one texture for other viewers: what the terrain effect
// shades (nine ground textures weighted by three blend maps, lit by the sun, the sky and the
// light map's shadows) without the distance haze, which belongs to the demo's camera.
#pragma once

#include <functional>

#include "export/Image8.h"
#include "export/TerrainSnapshot.h"

class ThreadPool;

// How a long bake shares its rows out and reports: `progress` (0 .. 1) and `cancelled` are
// asked on the calling thread between bands of rows. Each texel is computed alone, so the image
// is the same with or without a pool.
struct BakeControl {
    ThreadPool* pool = nullptr;
    std::function<void(float)> progress;
    std::function<bool()> cancelled;
};

// An RGB image `size` x `size` laid over the terrain's first texture-coordinate set: texel
// (i, j) shows the ground at u = (i + 0.5) / size, v = (j + 0.5) / size. Empty when cancelled.
Image8 BakeBaseColour(const TerrainSnapshot& terrain, int size, const BakeControl& control = {});
