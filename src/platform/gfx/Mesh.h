// The mesh behind ID3DXMesh: vertex, index and attribute memory kept on the CPU. Normals and
// ray tests read it in place; the GL drawer (gl/GLMeshDraw) keeps the uploaded copy. Vertices
// that reached the device leave the CPU: a lock for reading maps the device's copy, any other
// access brings them back first.
#pragma once

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/MeshVertexFormat.h"

#include <memory>
#include <vector>

class Mesh;

// Whatever a drawing back end keeps for one mesh; dropped with the mesh.
class MeshDeviceCopy {
public:
    virtual ~MeshDeviceCopy() = default;
    // For a mesh's copy: the device's vertex bytes for reading until UnmapVertices, or null when
    // they cannot be had.
    virtual const BYTE* MapVertices(Mesh&) { return nullptr; }
    virtual void UnmapVertices(Mesh&) {}
    // Copies the device's vertex bytes into `bytes` (sized already); false when it cannot.
    virtual bool ReadVertices(Mesh&, std::vector<BYTE>&) { return false; }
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
    // The vertex bytes, read or mapped back from the device when they had left the CPU; null
    // when that fails.
    BYTE* Vertices();
    // For the device copy: its upload holds the vertices now, so the CPU's are let go. Not
    // while the mesh is locked.
    void LeaveVerticesOnDevice();
    bool VerticesOnDevice() const { return verticesOnDevice; }
    // A mesh starts with every face's attribute 0; its attribute memory is made at the first lock.
    DWORD Attribute(DWORD face) const { return attributes.empty() ? 0 : attributes[face]; }
    bool HasWideIndices() const { return (options & D3DXMESH_32BIT) != 0; }
    const BYTE* IndexBytes() const { return indices->data(); }
    // The index list itself, which meshes with equal lists share (see `indices`).
    const std::shared_ptr<std::vector<BYTE>>& IndexList() const { return indices; }
    // Vertex number of corner 0..2 of a face, as stored; may be out of range if the caller wrote so.
    DWORD Index(DWORD face, UINT corner) const;
    bool IsLocked() const { return vertexLock.locked || indexLock.locked || attributeLock.locked; }

    // Each unlock after a lock for writing bumps its buffer's revision so a device copy knows
    // what is stale; read-only locks leave it.
    unsigned VertexRevision() const { return vertexLock.revision; }
    unsigned IndexRevision() const { return indexLock.revision; }
    unsigned AttributeRevision() const { return attributeLock.revision; }
    // For writers that bypass the locks (normals), so the device copy still learns of it.
    void MarkVerticesChanged()
    {
        ++vertexLock.revision;
        contentStamp = NewContentStamp();
    }
    // Names the mesh's vertex and index contents: unique across every mesh the process ever
    // made, and new after each write, so a reader can tell that a mesh is as it last saw it.
    unsigned long long ContentStamp() const { return contentStamp; }
    std::unique_ptr<MeshDeviceCopy>& DeviceCopy() { return deviceCopy; }

private:
    struct LockState {
        bool locked = false;
        bool forWriting = false;
        unsigned revision = 1;
    };
    ~Mesh() override;
    static HRESULT Lock(LockState& state, DWORD flags, void* memory, void** data);
    HRESULT Unlock(LockState& state);
    static unsigned long long NewContentStamp();

    DWORD numFaces;
    DWORD numVertices;
    DWORD options;
    DWORD fvf;
    VertexLayout layout;
    IDirect3DDevice9* device;
    std::vector<BYTE> vertices;
    bool verticesOnDevice = false;
    // The device's vertices while a read-only lock maps them.
    const BYTE* mappedVertices = nullptr;
    // Equal index lists are one list shared by every mesh that has it (a terrain's patches cut
    // a handful of lists thousands of times); a lock for writing takes a copy of its own first.
    std::shared_ptr<std::vector<BYTE>> indices;
    std::vector<DWORD> attributes;
    LockState vertexLock, indexLock, attributeLock;
    unsigned long long contentStamp = NewContentStamp();
    std::unique_ptr<MeshDeviceCopy> deviceCopy;
};

// Our own mesh behind the interface, or null for anything else.
Mesh* AsMesh(ID3DXMesh* mesh);

// Draws the faces whose attribute is attributeId through the mesh's device; nothing on a
// device without a picture. Lives with the GL code.
HRESULT DrawMeshSubset(Mesh& mesh, DWORD attributeId);

