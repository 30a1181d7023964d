/*
 * Tests up to four ray-triangle pairs by loading plain arrays into vector lanes, and returns one
 * hit bit per lane. All four distances are written, even for lanes that miss or lie past count.
 */
#include "platform/gfx/IntersectTriLanes.h"

unsigned IntersectTriLanes(const TriangleLanes& t, int count, const PointLanes& rayPos, const D3DXVECTOR3& rayDir,
                           float distance[TriangleLanes::kLanes])
{
    using lanes::Load;
    const lanes::Triangles triangles{Load(t.p0x), Load(t.p0y), Load(t.p0z), Load(t.p1x), Load(t.p1y),
                                     Load(t.p1z), Load(t.p2x), Load(t.p2y), Load(t.p2z)};
    const lanes::Points origins{Load(rayPos.x), Load(rayPos.y), Load(rayPos.z)};
    lanes::Float4 hitDistance;
    const unsigned hits = lanes::Bits(lanes::Intersect(triangles, origins, rayDir, hitDistance));
    std::memcpy(distance, &hitDistance, sizeof hitDistance);
    // Keeps the low count bits: a count of 3 gives (1 << 3) - 1 = 7, which drops lane 3.
    const unsigned counted = count >= TriangleLanes::kLanes ? (1u << TriangleLanes::kLanes) - 1
                                                            : (count > 0 ? (1u << count) - 1 : 0u);
    return hits & counted;
}
