// The sculpting brushes on a plain height grid: raise/lower, smooth, flatten and roughen. A dab
// changes the points within the brush's radius by its weight there and the dab's time, and
// keeps every height finite and within 0 .. maxHeight. What was changed comes back as a
// rectangle; drawing, undo and the light map are the caller's.
#pragma once

#include <vector>

#include "editor/BrushDab.h"
#include "editor/BrushSettings.h"
#include "editor/GridRect.h"

struct HeightField {
    float* heights = nullptr;  // width x height, row z at z * width
    int width = 0;
    int height = 0;
    float maxHeight = 0.0f;

    bool Usable() const { return heights && width > 0 && height > 0; }
};

// Rates at full strength, per second of stroke.
constexpr float kRaiseUnitsPerSecond = 15.0f;
constexpr float kSmoothRate = 12.0f;
constexpr float kFlattenRate = 8.0f;
// Roughen's noise has the brush's scale: features half its radius across, growing by this
// share of the radius a second.
constexpr float kRoughenShareOfRadiusPerSecond = 0.4f;

// The grid points a brush at (x, z) of `radius` can reach, clipped to the field.
GridRect BrushReach(const HeightField& field, float x, float z, float radius);

// Applies one dab of a sculpting brush (not Paint, which changes nothing here). `scratch` is
// working memory kept between dabs. Returns the points it may have changed.
GridRect ApplyHeightDab(HeightField& field, const BrushSettings& settings, const BrushDab& dab,
                        std::vector<float>& scratch);

// The roughen brush's noise at grid point (x, z): in (-1, 1], features `scale` points across.
float RoughenNoise(float x, float z, float scale, unsigned seed);
