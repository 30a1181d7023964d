// D3DXIntersectTri, the one ray-triangle test every mesh query is made of. Kept out of line in
// its own file, built without FMA contraction, so every caller gets the same bits.
#include "platform/gfx/D3DX9.h"

namespace {

D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

// Möller–Trumbore in single precision, evaluated in exactly this order:
//   e1 = p1 - p0, e2 = p2 - p0, pvec = dir x e2, det = e1 . pvec
//   det == 0 (ray parallel to the plane, or lying in it)            -> miss
//   inv = 1 / det, tvec = origin - p0
//   u = (tvec . pvec) * inv                                         -> miss if u < 0 or u > 1
//   qvec = tvec x e1, v = (dir . qvec) * inv                        -> miss if v < 0 or u + v > 1
//   dist = (e2 . qvec) * inv                                        -> miss if dist < 0
// Both faces count (no culling); edges, vertices and a hit at the origin itself (dist 0) count.
// dist is in units of the direction's length; the direction is not normalised. A NaN anywhere
// fails every comparison that would accept it, so it is a miss. Outputs are written on a hit only.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* rayPos,
                      const D3DXVECTOR3* rayDir, float* u, float* v, float* distance)
{
    if (!p0 || !p1 || !p2 || !rayPos || !rayDir)
        return FALSE;
    const D3DXVECTOR3 e1 = Sub(*p1, *p0);
    const D3DXVECTOR3 e2 = Sub(*p2, *p0);
    const D3DXVECTOR3 pvec = Cross(*rayDir, e2);
    const float det = Dot(e1, pvec);
    if (det == 0.0f)
        return FALSE;
    const float inv = 1.0f / det;
    const D3DXVECTOR3 tvec = Sub(*rayPos, *p0);
    const float hitU = Dot(tvec, pvec) * inv;
    if (!(hitU >= 0.0f && hitU <= 1.0f))
        return FALSE;
    const D3DXVECTOR3 qvec = Cross(tvec, e1);
    const float hitV = Dot(*rayDir, qvec) * inv;
    if (!(hitV >= 0.0f && hitU + hitV <= 1.0f))
        return FALSE;
    const float hitDistance = Dot(e2, qvec) * inv;
    if (!(hitDistance >= 0.0f))
        return FALSE;
    if (u)
        *u = hitU;
    if (v)
        *v = hitV;
    if (distance)
        *distance = hitDistance;
    return TRUE;
}
