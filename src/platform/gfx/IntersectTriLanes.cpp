// Four lanes of D3DXIntersectTri in SIMD registers. The vector operations are the scalar ones lane
// by lane (IEEE single precision, the same rounding), so only the early exits differ: every lane
// runs to the end and the exits become masks.
#include "platform/gfx/IntersectTriLanes.h"

#include <cstring>

namespace {

typedef float Float4 __attribute__((vector_size(16)));
typedef int Mask4 __attribute__((vector_size(16)));
static_assert(TriangleLanes::kLanes == 4, "one SIMD register per coordinate");

Float4 Load(const float* lanes)
{
    Float4 value;
    std::memcpy(&value, lanes, sizeof value);
    return value;
}

Float4 Broadcast(float value) { return Float4{value, value, value, value}; }

} // namespace

unsigned IntersectTriLanes(const TriangleLanes& t, int count, const PointLanes& rayPos, const D3DXVECTOR3& rayDir,
                           float distance[TriangleLanes::kLanes])
{
    const Float4 p0x = Load(t.p0x), p0y = Load(t.p0y), p0z = Load(t.p0z);
    const Float4 e1x = Load(t.p1x) - p0x, e1y = Load(t.p1y) - p0y, e1z = Load(t.p1z) - p0z;
    const Float4 e2x = Load(t.p2x) - p0x, e2y = Load(t.p2y) - p0y, e2z = Load(t.p2z) - p0z;
    const Float4 dx = Broadcast(rayDir.x), dy = Broadcast(rayDir.y), dz = Broadcast(rayDir.z);

    const Float4 pvx = dy * e2z - dz * e2y;
    const Float4 pvy = dz * e2x - dx * e2z;
    const Float4 pvz = dx * e2y - dy * e2x;
    const Float4 det = e1x * pvx + e1y * pvy + e1z * pvz;
    const Float4 inv = Broadcast(1.0f) / det;
    const Float4 tx = Load(rayPos.x) - p0x, ty = Load(rayPos.y) - p0y, tz = Load(rayPos.z) - p0z;
    const Float4 u = (tx * pvx + ty * pvy + tz * pvz) * inv;
    const Float4 qx = ty * e1z - tz * e1y;
    const Float4 qy = tz * e1x - tx * e1z;
    const Float4 qz = tx * e1y - ty * e1x;
    const Float4 v = (dx * qx + dy * qy + dz * qz) * inv;
    const Float4 dist = (e2x * qx + e2y * qy + e2z * qz) * inv;

    const Float4 zero = Broadcast(0.0f), one = Broadcast(1.0f);
    const Mask4 hit = (det != zero) & (u >= zero) & (u <= one) & (v >= zero) & (u + v <= one) & (dist >= zero);

    std::memcpy(distance, &dist, sizeof dist);
    unsigned mask = 0;
    for (int lane = 0; lane < count && lane < TriangleLanes::kLanes; ++lane) {
        if (hit[lane])
            mask |= 1u << lane;
    }
    return mask;
}
