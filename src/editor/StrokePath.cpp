// Dab spacing and the time each dab stands for.
#include "editor/StrokePath.h"

#include <algorithm>
#include <cmath>

namespace {

// Never more dabs than this a frame, however far the cursor jumped.
constexpr int kMostDabsPerStep = 256;

}  // namespace

void StrokePath::Begin(float x, float z, const BrushDab& stroke)
{
    fixed = stroke;
    lastX = x;
    lastZ = z;
    active = true;
}

std::vector<BrushDab> StrokePath::Step(float x, float z, float seconds, float radius)
{
    std::vector<BrushDab> dabs;
    // A position that is not finite leaves lastX and lastZ alone, so the next good frame carries
    // on from there.
    if (!active || !std::isfinite(x) || !std::isfinite(z))
        return dabs;
    const float time = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kLongestStepSeconds) : 0.0f;
    const float spacing = std::max(0.25f * radius, 0.5f);
    const float distance = std::hypot(x - lastX, z - lastZ);
    // With radius 8 the spacing is 2, so a move of 5 gives ceil(2.5) = 3 dabs. A still cursor gets
    // one dab, so holding the brush keeps working; at the cap the dabs lie further apart instead.
    const int count = std::clamp(static_cast<int>(std::ceil(distance / spacing)), 1, kMostDabsPerStep);
    // Counting from 1 leaves out the starting point, which the step before ended on.
    for (int k = 1; k <= count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        BrushDab dab = fixed;
        dab.x = lastX + (x - lastX) * t;
        dab.z = lastZ + (z - lastZ) * t;
        dab.seconds = time / static_cast<float>(count);
        dabs.push_back(dab);
    }
    lastX = x;
    lastZ = z;
    return dabs;
}
