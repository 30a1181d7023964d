// The numbers of the light map, shared by the calculation and by anything that checks it.
#pragma once

#include "platform/system/Win32Types.h"

constexpr float kDownRayStartHeight = 10000.0f;  // terrain heights stay below it
constexpr float kShadowRayLift = 0.01f;          // keeps the shadow ray off its own ground
constexpr BYTE kLitTexel = 255;
constexpr BYTE kShadowedTexel = 128;
constexpr int kSmoothingPasses = 3;
constexpr int kSmoothingDivisor = 5;

// The shadow ray starts this high above a grid point whose downward ray met the ground at
// `downDistance`; every caster must round it the same way.
inline float ShadowRayOriginHeight(float downDistance)
{
    return kDownRayStartHeight - downDistance + kShadowRayLift;
}
