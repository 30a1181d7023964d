// The index buffer behind IDirect3DIndexBuffer9: indices kept on the CPU, a revision bumped by
// every unlock, and a slot for the drawing back end's copy (made and refreshed by the drawer).
#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/Mesh.h"

class IndexBuffer final : public IDirect3DIndexBuffer9 {
public:
    // Sizes must already be checked; throws std::bad_alloc when memory runs out.
    IndexBuffer(UINT length, D3DFORMAT format);

    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    bool IsLocked() const { return locked; }
    bool HasWideIndices() const { return format == D3DFMT_INDEX32; }
    UINT IndexCount() const { return static_cast<UINT>(bytes.size() / (HasWideIndices() ? 4 : 2)); }
    DWORD Index(UINT slot) const;
    const BYTE* Bytes() const { return bytes.data(); }
    unsigned Revision() const { return revision; }
    std::unique_ptr<MeshDeviceCopy>& DeviceCopy() { return deviceCopy; }

private:
    ~IndexBuffer() override = default;

    D3DFORMAT format;
    std::vector<BYTE> bytes;
    bool locked = false;
    unsigned revision = 1;
    std::unique_ptr<MeshDeviceCopy> deviceCopy;
};

// Our own index buffer behind the interface, or null for anything else.
IndexBuffer* AsIndexBuffer(IDirect3DIndexBuffer9* indexBuffer);

// Draws indices of `indexBuffer` over the mesh's vertices through the mesh's device; nothing on
// a device without a picture. Lives with the GL code.
HRESULT DrawMeshWithIndexBuffer(Mesh& mesh, IndexBuffer& indexBuffer, UINT startIndex, UINT indexCount);
