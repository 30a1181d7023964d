// D3DXBoxBoundProbe: does a ray meet an axis-aligned box? Used to skip meshes cheaply before
// the exact face test; it answers yes or no and leaves distances to D3DXIntersect.
#include "platform/gfx/D3DX9.h"

#include <cmath>

// Slab test on the ray origin + t * dir, t >= 0, against the closed box [min, max]:
// - the box is closed, so a ray that only touches a face, edge or corner meets it, and an
//   origin inside or on the box always meets it;
// - on an axis where dir is exactly 0 the ray stays in that slab only if the origin's component
//   lies within [min, max] on that axis, otherwise it misses;
// - a box with min > max on some axis holds no point and is never met (an empty AABB);
// - NaN in any input is a miss.
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayPosition,
                       const D3DXVECTOR3* rayDirection)
{
    if (!min || !max || !rayPosition || !rayDirection)
        return FALSE;
    float tNear = 0.0f;
    float tFar = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = (&min->x)[axis];
        const float hi = (&max->x)[axis];
        const float origin = (&rayPosition->x)[axis];
        const float dir = (&rayDirection->x)[axis];
        if (!(lo <= hi) || std::isnan(origin) || std::isnan(dir))
            return FALSE;
        if (dir == 0.0f) {
            if (origin < lo || origin > hi)
                return FALSE;
            continue;
        }
        float tEnter = (lo - origin) / dir;
        float tLeave = (hi - origin) / dir;
        if (tEnter > tLeave) {
            const float swap = tEnter;
            tEnter = tLeave;
            tLeave = swap;
        }
        if (std::isnan(tEnter) || std::isnan(tLeave))
            return FALSE;
        if (tEnter > tNear)
            tNear = tEnter;
        if (tLeave < tFar)
            tFar = tLeave;
        if (tNear > tFar)
            return FALSE;
    }
    return TRUE;
}
