// An axis-aligned box, created inverted so that growing it by its first point encloses
// exactly that point.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/gfx/D3DXMath.h"

struct AABB {
    D3DXVECTOR3 min{10000.0f, 10000.0f, 10000.0f};
    D3DXVECTOR3 max{-10000.0f, -10000.0f, -10000.0f};

    void Grow(const D3DXVECTOR3& point)
    {
        if (point.x < min.x) min.x = point.x;
        if (point.y < min.y) min.y = point.y;
        if (point.z < min.z) min.z = point.z;
        if (point.x > max.x) max.x = point.x;
        if (point.y > max.y) max.y = point.y;
        if (point.z > max.z) max.z = point.z;
    }
};

// How far `point` is from the nearest point of `box`; 0 inside it.
inline float DistanceToBox(const D3DXVECTOR3& point, const AABB& box)
{
    const float dx = std::max({box.min.x - point.x, 0.0f, point.x - box.max.x});
    const float dy = std::max({box.min.y - point.y, 0.0f, point.y - box.max.y});
    const float dz = std::max({box.min.z - point.z, 0.0f, point.z - box.max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
