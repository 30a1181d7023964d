// Mesh creation and the lock protocol: a lock hands out the CPU memory, an unlock marks it for
// upload. Drawing is left to DrawMeshSubset, normals and ray tests to their own files.
#include "platform/gfx/Mesh.h"

#include <cstring>
#include <new>

namespace {

// 16-bit indices reach vertex numbers 0..65535.
constexpr DWORD kMaxVerticesNarrow = 65536;
// Sizes beyond this are refused before allocating: no mesh of ours comes near it.
constexpr unsigned long long kMaxMeshBytes = 1ull << 30;

} // namespace

Mesh::Mesh(DWORD numFaces_, DWORD numVertices_, DWORD options_, DWORD fvf_, const VertexLayout& layout_,
           IDirect3DDevice9* device_)
    : numFaces(numFaces_), numVertices(numVertices_), options(options_), fvf(fvf_), layout(layout_),
      device(device_), vertices(static_cast<size_t>(numVertices_) * layout_.size),
      indices(static_cast<size_t>(numFaces_) * 3 * (HasWideIndices() ? 4 : 2)), attributes(numFaces_)
{
    device->AddRef();
}

Mesh::~Mesh()
{
    // The device copy may need the device, so it goes first.
    deviceCopy.reset();
    device->Release();
}

DWORD Mesh::Index(DWORD face, UINT corner) const
{
    const size_t slot = static_cast<size_t>(face) * 3 + corner;
    if (HasWideIndices()) {
        DWORD value;
        std::memcpy(&value, indices.data() + slot * 4, 4);
        return value;
    }
    WORD value;
    std::memcpy(&value, indices.data() + slot * 2, 2);
    return value;
}

HRESULT Mesh::Lock(LockState& state, void* memory, void** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    if (state.locked) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    state.locked = true;
    *data = memory;
    return D3D_OK;
}

HRESULT Mesh::Unlock(LockState& state)
{
    if (!state.locked)
        return D3DERR_INVALIDCALL;
    state.locked = false;
    ++state.revision;
    return D3D_OK;
}

HRESULT Mesh::LockVertexBuffer(DWORD, LPVOID* data) { return Lock(vertexLock, vertices.data(), data); }
HRESULT Mesh::UnlockVertexBuffer() { return Unlock(vertexLock); }
HRESULT Mesh::LockIndexBuffer(DWORD, LPVOID* data) { return Lock(indexLock, indices.data(), data); }
HRESULT Mesh::UnlockIndexBuffer() { return Unlock(indexLock); }

HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    void* memory = nullptr;
    const HRESULT hr = Lock(attributeLock, attributes.data(), &memory);
    *data = static_cast<DWORD*>(memory);
    return hr;
}

HRESULT Mesh::UnlockAttributeBuffer() { return Unlock(attributeLock); }

HRESULT Mesh::DrawSubset(DWORD attributeId)
{
    // Drawing reads all three buffers; a half-written one would reach the screen.
    if (IsLocked())
        return D3DERR_INVALIDCALL;
    return DrawMeshSubset(*this, attributeId);
}

Mesh* AsMesh(ID3DXMesh* mesh) { return dynamic_cast<Mesh*>(mesh); }


HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh)
{
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    const VertexLayout layout = LayoutOfFVF(fvf);
    if (!device || numFaces == 0 || numVertices == 0 || layout.size == 0 || layout.position < 0)
        return D3DERR_INVALIDCALL;
    const bool wide = (options & D3DXMESH_32BIT) != 0;
    if (!wide && numVertices > kMaxVerticesNarrow)
        return D3DERR_INVALIDCALL;
    const unsigned long long bytes = static_cast<unsigned long long>(numVertices) * layout.size +
                                     static_cast<unsigned long long>(numFaces) * (3ull * (wide ? 4 : 2) + 4);
    if (bytes > kMaxMeshBytes)
        return E_OUTOFMEMORY;
    try {
        *mesh = new Mesh(numFaces, numVertices, options, fvf, layout, device);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
