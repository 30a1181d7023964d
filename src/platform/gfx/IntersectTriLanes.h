// Up to four ray-triangle tests at once, for callers that test many chosen faces. The rays share
// a direction; each lane has its own triangle and origin. Each lane performs D3DXIntersectTri's
// operations in D3DXIntersectTri's order, in single precision without contraction, so lane k
// reports exactly the hit and the distance that D3DXIntersectTri(p0[k], p1[k], p2[k], rayPos[k],
// rayDir) reports: the vector operations are the scalar ones lane by lane, and only the early
// exits differ, as every lane runs to the end and the exits become masks.
//
// Inline, so that a caller loading its lanes straight from arrays keeps them in registers.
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

// A triangle per lane with everything its test computes before the ray's origin comes in, for
// testing one set of triangles against several origins.
struct Prepared {
    Float4 p0x, p0y, p0z, e1x, e1y, e1z, e2x, e2y, e2z, pvx, pvy, pvz, det, inv, dx, dy, dz;
};

inline Prepared Prepare(const Triangles& t, const D3DXVECTOR3& rayDir)
{
    Prepared f;
    f.p0x = t.p0x, f.p0y = t.p0y, f.p0z = t.p0z;
    f.e1x = t.p1x - t.p0x, f.e1y = t.p1y - t.p0y, f.e1z = t.p1z - t.p0z;
    f.e2x = t.p2x - t.p0x, f.e2y = t.p2y - t.p0y, f.e2z = t.p2z - t.p0z;
    f.dx = Broadcast(rayDir.x), f.dy = Broadcast(rayDir.y), f.dz = Broadcast(rayDir.z);
    f.pvx = f.dy * f.e2z - f.dz * f.e2y;
    f.pvy = f.dz * f.e2x - f.dx * f.e2z;
    f.pvz = f.dx * f.e2y - f.dy * f.e2x;
    f.det = f.e1x * f.pvx + f.e1y * f.pvy + f.e1z * f.pvz;
    f.inv = Broadcast(1.0f) / f.det;
    return f;
}

// All ones in the lanes that hit; distance holds their distances.
inline Mask4 Intersect(const Prepared& f, const Points& rayPos, Float4& distance)
{
    const Float4 tx = rayPos.x - f.p0x, ty = rayPos.y - f.p0y, tz = rayPos.z - f.p0z;
    const Float4 u = (tx * f.pvx + ty * f.pvy + tz * f.pvz) * f.inv;
    const Float4 qx = ty * f.e1z - tz * f.e1y;
    const Float4 qy = tz * f.e1x - tx * f.e1z;
    const Float4 qz = tx * f.e1y - ty * f.e1x;
    const Float4 v = (f.dx * qx + f.dy * qy + f.dz * qz) * f.inv;
    distance = (f.e2x * qx + f.e2y * qy + f.e2z * qz) * f.inv;

    const Float4 zero = Broadcast(0.0f), one = Broadcast(1.0f);
    return (f.det != zero) & (u >= zero) & (u <= one) & (v >= zero) & (u + v <= one) & (distance >= zero);
}

inline Mask4 Intersect(const Triangles& t, const Points& rayPos, const D3DXVECTOR3& rayDir, Float4& distance)
{
    return Intersect(Prepare(t, rayDir), rayPos, distance);
}

// Bit k set for each lane k that is all ones.
inline unsigned Bits(const Mask4& mask)
{
    static_assert(kCount == 4, "one bit per lane below");
    return (mask[0] != 0 ? 1u : 0u) | (mask[1] != 0 ? 2u : 0u) | (mask[2] != 0 ? 4u : 0u) | (mask[3] != 0 ? 8u : 0u);
}

}  // namespace lanes
