// D3DXComputeNormals: area-weighted vertex normals from the faces of a mesh's CPU copy.
// Adjacency is not needed for this and is ignored; smoothing groups are not supported.
#include "platform/gfx/Mesh.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

D3DXVECTOR3 ReadVector(const BYTE* at)
{
    D3DXVECTOR3 v;
    std::memcpy(&v.x, at, sizeof(float) * 3);
    return v;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

// Each face adds (p1 - p0) x (p2 - p0), unnormalised, to its three corners: its length is twice
// the face's area, so big faces weigh more. Sums are then normalised; a zero sum stays zero.
// Faces with a vertex number out of range are skipped rather than read out of bounds.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD*)
{
    Mesh* own = mesh ? AsMesh(mesh) : nullptr;
    if (!own || own->Layout().normal < 0 || own->IsLocked())
        return D3DERR_INVALIDCALL;

    const DWORD numVertices = own->GetNumVertices();
    const UINT stride = own->Layout().size;
    const int normalOffset = own->Layout().normal;
    BYTE* vertices = own->Vertices();
    if (!vertices)
        return D3DERR_INVALIDCALL;
    std::vector<D3DXVECTOR3> sums;
    try {
        sums.resize(numVertices);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    for (DWORD face = 0; face < own->GetNumFaces(); ++face) {
        const DWORD i0 = own->Index(face, 0), i1 = own->Index(face, 1), i2 = own->Index(face, 2);
        if (i0 >= numVertices || i1 >= numVertices || i2 >= numVertices)
            continue;
        const D3DXVECTOR3 p0 = ReadVector(vertices + static_cast<size_t>(i0) * stride);
        const D3DXVECTOR3 p1 = ReadVector(vertices + static_cast<size_t>(i1) * stride);
        const D3DXVECTOR3 p2 = ReadVector(vertices + static_cast<size_t>(i2) * stride);
        const D3DXVECTOR3 weighted = Cross(p1 - p0, p2 - p0);
        sums[i0] += weighted;
        sums[i1] += weighted;
        sums[i2] += weighted;
    }

    for (DWORD i = 0; i < numVertices; ++i) {
        D3DXVECTOR3 n = sums[i];
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0.0f)
            n = {n.x / length, n.y / length, n.z / length};
        std::memcpy(vertices + static_cast<size_t>(i) * stride + normalOffset, &n.x, sizeof(float) * 3);
    }
    own->MarkVerticesChanged();
    return D3D_OK;
}
