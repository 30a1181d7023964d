// Stores a colour given in 0..255 as the 0..1 floats the device expects, alpha untouched.
#pragma once

#include "platform/gfx/D3D9Types.h"

inline void SetColorFromBytes(D3DCOLORVALUE& color, float r, float g, float b)
{
    constexpr float kByteToUnit = 0.003921569f;
    color.r = r * kByteToUnit;
    color.g = g * kByteToUnit;
    color.b = b * kByteToUnit;
}
