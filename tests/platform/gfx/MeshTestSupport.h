// Helpers for the mesh tests: a null device and small meshes built from position and index
// lists, with the terrain's vertex format. Owned by the tests; nothing here draws.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/NullDevice.h"

constexpr DWORD kTerrainFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

struct ComReleaser {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComReleaser>;

inline ComPtr<IDirect3DDevice9> MakeNullDevice() { return ComPtr<IDirect3DDevice9>(CreateNullDevice()); }

// A mesh of the given triangles in the terrain format; positions only, the rest zero.
inline ComPtr<ID3DXMesh> MakeMesh(IDirect3DDevice9* device, const std::vector<D3DXVECTOR3>& positions,
                                  const std::vector<WORD>& indices)
{
    ID3DXMesh* raw = nullptr;
    if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(positions.size()),
                                 D3DXMESH_DYNAMIC, kTerrainFVF, device, &raw)))
        return nullptr;
    ComPtr<ID3DXMesh> mesh(raw);
    const DWORD stride = mesh->GetNumBytesPerVertex();
    void* vertices = nullptr;
    mesh->LockVertexBuffer(0, &vertices);
    for (size_t i = 0; i < positions.size(); ++i)
        std::memcpy(static_cast<BYTE*>(vertices) + i * stride, &positions[i].x, sizeof(float) * 3);
    mesh->UnlockVertexBuffer();
    void* indexData = nullptr;
    mesh->LockIndexBuffer(0, &indexData);
    std::memcpy(indexData, indices.data(), indices.size() * sizeof(WORD));
    mesh->UnlockIndexBuffer();
    return mesh;
}

inline D3DXVECTOR3 ReadFloat3(ID3DXMesh* mesh, DWORD vertex, DWORD offset)
{
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    D3DXVECTOR3 v;
    std::memcpy(&v.x, static_cast<BYTE*>(data) + vertex * mesh->GetNumBytesPerVertex() + offset, sizeof(float) * 3);
    mesh->UnlockVertexBuffer();
    return v;
}
