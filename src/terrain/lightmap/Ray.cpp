// Mesh and box tests of a light-map ray through the platform's D3DX ray functions.
#include "terrain/lightmap/Ray.h"

float Ray::IntersectMesh(ID3DXMesh* mesh) const
{
    if (!mesh)
        return -1.0f;
    BOOL hit = FALSE;
    float distance = 0.0f;
    const HRESULT hr =
        D3DXIntersect(mesh, &origin, &direction, &hit, nullptr, nullptr, nullptr, &distance, nullptr, nullptr);
    if (FAILED(hr) || !hit)
        return -1.0f;
    return distance;
}

bool Ray::HitsBox(const AABB& box) const
{
    return D3DXBoxBoundProbe(&box.min, &box.max, &origin, &direction) != FALSE;
}
