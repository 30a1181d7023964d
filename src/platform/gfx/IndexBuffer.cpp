// Index-buffer creation, the lock protocol, and the mesh draw through a caller's index buffer
// with its argument checks. The GL copy is the drawer's (gl/GLMeshDraw).
#include "platform/gfx/IndexBuffer.h"

#include <cstring>
#include <new>

#include "platform/gfx/DeviceState.h"

namespace {

// No index list of ours comes near this; larger requests are refused before allocating.
constexpr UINT kMaxIndexBufferBytes = 1u << 28;

}  // namespace

IndexBuffer::IndexBuffer(UINT length, D3DFORMAT format_) : format(format_), bytes(length, 0) {}

HRESULT IndexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    // Partial locks are not offered: every caller of ours rewrites the whole list.
    if (locked || offsetToLock != 0 || (sizeToLock != 0 && sizeToLock != bytes.size()))
        return D3DERR_INVALIDCALL;
    locked = true;
    *data = bytes.data();
    return D3D_OK;
}

HRESULT IndexBuffer::Unlock()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked = false;
    ++revision;
    return D3D_OK;
}

DWORD IndexBuffer::Index(UINT slot) const
{
    if (HasWideIndices()) {
        DWORD value;
        std::memcpy(&value, bytes.data() + static_cast<size_t>(slot) * 4, 4);
        return value;
    }
    WORD value;
    std::memcpy(&value, bytes.data() + static_cast<size_t>(slot) * 2, 2);
    return value;
}

IndexBuffer* AsIndexBuffer(IDirect3DIndexBuffer9* indexBuffer) { return dynamic_cast<IndexBuffer*>(indexBuffer); }

HRESULT DeviceState::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL,
                                       IDirect3DIndexBuffer9** indexBuffer, void* sharedHandle)
{
    if (!indexBuffer)
        return D3DERR_INVALIDCALL;
    *indexBuffer = nullptr;
    const UINT indexSize = format == D3DFMT_INDEX16 ? 2 : format == D3DFMT_INDEX32 ? 4 : 0;
    if (sharedHandle || indexSize == 0 || length == 0 || length % indexSize != 0)
        return D3DERR_INVALIDCALL;
    if (length > kMaxIndexBufferBytes)
        return E_OUTOFMEMORY;
    try {
        *indexBuffer = new IndexBuffer(length, format);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DrawMeshIndexed(ID3DXMesh* meshInterface, IDirect3DIndexBuffer9* indexBufferInterface, UINT startIndex,
                        UINT primitiveCount)
{
    Mesh* mesh = AsMesh(meshInterface);
    IndexBuffer* indexBuffer = AsIndexBuffer(indexBufferInterface);
    if (!mesh || !indexBuffer || primitiveCount == 0)
        return D3DERR_INVALIDCALL;
    const unsigned long long end = static_cast<unsigned long long>(startIndex) + 3ull * primitiveCount;
    // Drawing a half-written buffer, or past its end, would put garbage on the screen.
    if (mesh->IsLocked() || indexBuffer->IsLocked() || end > indexBuffer->IndexCount() ||
        indexBuffer->HasWideIndices() != mesh->HasWideIndices())
        return D3DERR_INVALIDCALL;
    return DrawMeshWithIndexBuffer(*mesh, *indexBuffer, startIndex, 3 * primitiveCount);
}
