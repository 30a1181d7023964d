// D3DXIntersect: a ray against every face of a mesh's CPU copy. It is nothing but the minimum
// over D3DXIntersectTri, so callers that test chosen faces themselves get identical answers.
#include "platform/gfx/Mesh.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

struct HitRecord {
    DWORD faceIndex;
    float u, v, dist;
};

D3DXVECTOR3 PositionOf(const BYTE* vertices, UINT stride, DWORD vertex)
{
    D3DXVECTOR3 p;
    std::memcpy(&p.x, vertices + static_cast<size_t>(vertex) * stride, sizeof(float) * 3);
    return p;
}

HRESULT HitListBuffer(const std::vector<HitRecord>& hits, ID3DXBuffer** allHits)
{
    *allHits = nullptr;
    if (hits.empty())
        return D3D_OK;
    const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(hits.size() * sizeof(HitRecord)), allHits);
    if (FAILED(hr))
        return hr;
    std::memcpy((*allHits)->GetBufferPointer(), hits.data(), hits.size() * sizeof(HitRecord));
    return D3D_OK;
}

} // namespace

// Faces are tried in index order; a hit replaces the best so far only when strictly nearer, so
// the first face wins a tie. Both faces of a triangle count, hits behind the origin do not (see
// D3DXIntersectTri). A face naming a vertex out of range is skipped. With no hit the outputs
// are FALSE and zeros, and allHits (when asked for) comes back null with a count of 0.
HRESULT D3DXIntersect(ID3DXMesh* mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, BOOL* hit,
                      DWORD* faceIndex, float* u, float* v, float* distance, ID3DXBuffer** allHits,
                      DWORD* hitCount)
{
    if (allHits)
        *allHits = nullptr;
    Mesh* own = mesh ? AsMesh(mesh) : nullptr;
    if (!own || !rayPos || !rayDir || !hit)
        return D3DERR_INVALIDCALL;

    BOOL found = FALSE;
    HitRecord best{0, 0.0f, 0.0f, 0.0f};
    DWORD count = 0;
    std::vector<HitRecord> hits;
    const DWORD numVertices = own->GetNumVertices();
    const BYTE* vertices = own->Vertices();
    if (!vertices)
        return D3DERR_INVALIDCALL;
    const UINT stride = own->Layout().size;
    try {
        for (DWORD face = 0; face < own->GetNumFaces(); ++face) {
            const DWORD i0 = own->Index(face, 0), i1 = own->Index(face, 1), i2 = own->Index(face, 2);
            if (i0 >= numVertices || i1 >= numVertices || i2 >= numVertices)
                continue;
            const D3DXVECTOR3 p0 = PositionOf(vertices, stride, i0), p1 = PositionOf(vertices, stride, i1),
                              p2 = PositionOf(vertices, stride, i2);
            HitRecord record{face, 0.0f, 0.0f, 0.0f};
            if (!D3DXIntersectTri(&p0, &p1, &p2, rayPos, rayDir, &record.u, &record.v, &record.dist))
                continue;
            ++count;
            if (allHits)
                hits.push_back(record);
            if (!found || record.dist < best.dist) {
                best = record;
                found = TRUE;
            }
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    *hit = found;
    if (faceIndex)
        *faceIndex = best.faceIndex;
    if (u)
        *u = best.u;
    if (v)
        *v = best.v;
    if (distance)
        *distance = best.dist;
    if (hitCount)
        *hitCount = count;
    return allHits ? HitListBuffer(hits, allHits) : D3D_OK;
}
