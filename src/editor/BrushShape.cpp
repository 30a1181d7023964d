// The footprint's ease is a smoothstep, whose zero slope at both ends leaves no crease.
#include "editor/BrushShape.h"

#include <algorithm>

float BrushWeight(float distance, float radius, float falloff)
{
    if (!(radius > 0.0f) || !(distance < radius))
        return 0.0f;
    const float core = radius * (1.0f - std::clamp(falloff, 0.0f, 1.0f));
    if (distance <= core)
        return 1.0f;
    const float t = (radius - distance) / (radius - core);
    return t * t * (3.0f - 2.0f * t);
}
