// A ray as the light map casts it: origin then direction, the direction of any length.
// The exact triangle arithmetic is the platform's; this only adapts it to patches.
#pragma once

#include "camera/AABB.h"
#include "platform/gfx/D3DX9.h"

struct Ray {
    Ray(float originX, float originY, float originZ, float directionX, float directionY, float directionZ)
        : origin(originX, originY, originZ), direction(directionX, directionY, directionZ)
    {
    }

    // Distance to the nearest hit in units of the direction's length; -1 with no mesh, on a
    // miss or when the test fails.
    float IntersectMesh(ID3DXMesh* mesh) const;
    bool HitsBox(const AABB& box) const;

    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
};
