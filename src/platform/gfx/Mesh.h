// The mesh behind ID3DXMesh: vertex, index and attribute memory kept on the CPU. Normals and
// ray tests read it in place; the GL drawer (gl/GLMeshDraw) keeps the uploaded copy.
#pragma once

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/MeshVertexFormat.h"

#include <memory>
#include <vector>

// Whatever a drawing back end keeps for one mesh; dropped with the mesh.
class MeshDeviceCopy {
public:
    virtual ~MeshDeviceCopy() = default;
};

class Mesh final : public ID3DXMesh {
public:
    // Sizes must already be checked; throws std::bad_alloc when memory runs out.
    Mesh(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, const VertexLayout& layout,
         IDirect3DDevice9* device);

    DWORD GetNumFaces() override { return numFaces; }
    DWORD GetNumVertices() override { return numVertices; }
    DWORD GetFVF() override { return fvf; }
    DWORD GetNumBytesPerVertex() override { return layout.size; }
    DWORD GetOptions() override { return options; }
    HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockVertexBuffer() override;
    HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockIndexBuffer() override;
    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override;
    HRESULT DrawSubset(DWORD attributeId) override;

    IDirect3DDevice9* Device() const { return device; }
    const VertexLayout& Layout() const { return layout; }
    BYTE* Vertices() { return vertices.data(); }
    const BYTE* Vertices() const { return vertices.data(); }
    const DWORD* Attributes() const { return attributes.data(); }
    bool HasWideIndices() const { return (options & D3DXMESH_32BIT) != 0; }
    const BYTE* IndexBytes() const { return indices.data(); }
    // Vertex number of corner 0..2 of a face, as stored; may be out of range if the caller wrote so.
    DWORD Index(DWORD face, UINT corner) const;
    bool IsLocked() const { return vertexLock.locked || indexLock.locked || attributeLock.locked; }

    // Each unlock bumps its buffer's revision so a device copy knows what is stale.
    unsigned VertexRevision() const { return vertexLock.revision; }
    unsigned IndexRevision() const { return indexLock.revision; }
    unsigned AttributeRevision() const { return attributeLock.revision; }
    // For writers that bypass the locks (normals), so the device copy still learns of it.
    void MarkVerticesChanged() { ++vertexLock.revision; }
    std::unique_ptr<MeshDeviceCopy>& DeviceCopy() { return deviceCopy; }

private:
    struct LockState {
        bool locked = false;
        unsigned revision = 1;
    };
    ~Mesh() override;
    static HRESULT Lock(LockState& state, void* memory, void** data);
    static HRESULT Unlock(LockState& state);

    DWORD numFaces;
    DWORD numVertices;
    DWORD options;
    DWORD fvf;
    VertexLayout layout;
    IDirect3DDevice9* device;
    std::vector<BYTE> vertices;
    std::vector<BYTE> indices;
    std::vector<DWORD> attributes;
    LockState vertexLock, indexLock, attributeLock;
    std::unique_ptr<MeshDeviceCopy> deviceCopy;
};

// Our own mesh behind the interface, or null for anything else.
Mesh* AsMesh(ID3DXMesh* mesh);

// Draws the faces whose attribute is attributeId through the mesh's device; nothing on a
// device without a picture. Lives with the GL code.
HRESULT DrawMeshSubset(Mesh& mesh, DWORD attributeId);

