// Up to four ray-triangle tests at once, for callers that test many chosen faces. The rays share
// a direction; each lane has its own triangle and origin. Each lane performs D3DXIntersectTri's
// operations in D3DXIntersectTri's order, in single precision without contraction, so lane k
// reports exactly the hit and the distance that D3DXIntersectTri(p0[k], p1[k], p2[k], rayPos[k],
// rayDir) reports.
#pragma once

#include "platform/gfx/D3DX9.h"

struct TriangleLanes {
    static constexpr int kLanes = 4;

    float p0x[kLanes], p0y[kLanes], p0z[kLanes];
    float p1x[kLanes], p1y[kLanes], p1z[kLanes];
    float p2x[kLanes], p2y[kLanes], p2z[kLanes];

    void Set(int lane, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2)
    {
        p0x[lane] = p0.x, p0y[lane] = p0.y, p0z[lane] = p0.z;
        p1x[lane] = p1.x, p1y[lane] = p1.y, p1z[lane] = p1.z;
        p2x[lane] = p2.x, p2y[lane] = p2.y, p2z[lane] = p2.z;
    }
};

struct PointLanes {
    float x[TriangleLanes::kLanes], y[TriangleLanes::kLanes], z[TriangleLanes::kLanes];

    void Set(int lane, const D3DXVECTOR3& p) { x[lane] = p.x, y[lane] = p.y, z[lane] = p.z; }
    void SetAll(const D3DXVECTOR3& p)
    {
        for (int lane = 0; lane < TriangleLanes::kLanes; ++lane)
            Set(lane, p);
    }
};

// Tests lanes 0 .. count - 1 (count at most kLanes; the other lanes are ignored) and returns the
// hits as a bit mask, bit k for lane k. distance[k] is written for every lane and means
// something for hit lanes only.
unsigned IntersectTriLanes(const TriangleLanes& triangles, int count, const PointLanes& rayPos,
                           const D3DXVECTOR3& rayDir, float distance[TriangleLanes::kLanes]);
