// Up to four ray-triangle tests at once, for callers that test many chosen faces. The rays share
// a direction; each lane has its own triangle and origin. Each lane performs D3DXIntersectTri's
// operations in D3DXIntersectTri's order, in single precision without contraction, so lane k
// reports exactly the hit and the distance that D3DXIntersectTri(p0[k], p1[k], p2[k], rayPos[k],
// rayDir) reports: the vector operations are the scalar ones lane by lane, and only the early
// exits differ, as every lane runs to the end and the exits become masks.
//
// Two forms: lanes in registers (namespace lanes), inline so a caller that loads its lanes
// straight from arrays keeps them there, and lanes in memory (IntersectTriLanes).
#pragma once

#include <cstring>

#include "platform/gfx/D3DX9.h"

namespace lanes {

constexpr int kCount = 4;
typedef float Float4 __attribute__((vector_size(16)));
typedef int Mask4 __attribute__((vector_size(16)));

inline Float4 Load(const float* values)
{
    Float4 value;
    std::memcpy(&value, values, sizeof value);
    return value;
}

inline Float4 Broadcast(float value)
{
    return Float4{value, value, value, value};
}

struct Triangles {
    Float4 p0x, p0y, p0z, p1x, p1y, p1z, p2x, p2y, p2z;
};

struct Points {
    Float4 x, y, z;
};

// All ones in the lanes that hit; distance holds their distances.
inline Mask4 Intersect(const Triangles& t, const Points& rayPos, const D3DXVECTOR3& rayDir, Float4& distance)
{
    const Float4 e1x = t.p1x - t.p0x, e1y = t.p1y - t.p0y, e1z = t.p1z - t.p0z;
    const Float4 e2x = t.p2x - t.p0x, e2y = t.p2y - t.p0y, e2z = t.p2z - t.p0z;
    const Float4 dx = Broadcast(rayDir.x), dy = Broadcast(rayDir.y), dz = Broadcast(rayDir.z);

    const Float4 pvx = dy * e2z - dz * e2y;
    const Float4 pvy = dz * e2x - dx * e2z;
    const Float4 pvz = dx * e2y - dy * e2x;
    const Float4 det = e1x * pvx + e1y * pvy + e1z * pvz;
    const Float4 inv = Broadcast(1.0f) / det;
    const Float4 tx = rayPos.x - t.p0x, ty = rayPos.y - t.p0y, tz = rayPos.z - t.p0z;
    const Float4 u = (tx * pvx + ty * pvy + tz * pvz) * inv;
    const Float4 qx = ty * e1z - tz * e1y;
    const Float4 qy = tz * e1x - tx * e1z;
    const Float4 qz = tx * e1y - ty * e1x;
    const Float4 v = (dx * qx + dy * qy + dz * qz) * inv;
    distance = (e2x * qx + e2y * qy + e2z * qz) * inv;

    const Float4 zero = Broadcast(0.0f), one = Broadcast(1.0f);
    return (det != zero) & (u >= zero) & (u <= one) & (v >= zero) & (u + v <= one) & (distance >= zero);
}

// Bit k set for each lane k that is all ones.
inline unsigned Bits(const Mask4& mask)
{
    unsigned bits = 0;
    for (int lane = 0; lane < kCount; ++lane)
        bits |= (mask[lane] != 0 ? 1u : 0u) << lane;
    return bits;
}

}  // namespace lanes

struct TriangleLanes {
    static constexpr int kLanes = lanes::kCount;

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
