// The host's directional light and the lab's sun: the light travels away from the sun, towards
// the ground.
#pragma once

#include <array>

#include "lab/LabSettings.h"
#include "platform/gfx/D3D9Types.h"

inline D3DVECTOR LightTravellingFrom(const std::array<float, 3>& towardsSun)
{
    return {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
}

inline SunAngles SunOfLight(const D3DVECTOR& lightDirection)
{
    return SunAnglesOf({-lightDirection.x, -lightDirection.y, -lightDirection.z});
}
