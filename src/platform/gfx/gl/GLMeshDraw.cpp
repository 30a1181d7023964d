// Mesh drawing on a GL device: the mesh's GL copy (vertex and index buffers, refreshed after
// an unlock) and one indexed draw per subset or per caller's index buffer, through the
// fixed-function emulation or through the active effect pass, as the device decides. On the
// null device a draw does nothing.
#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/gl/GLDeviceAccess.h"

namespace {

// Indices of the faces of one attribute value, when the mesh mixes several.
struct SubsetIndices {
    gl::Buffer buffer;
    UINT indexCount = 0;
};

// One upload of an index list, drawn by every mesh that shares the list. It holds the list, so
// the list's address names no other list while the upload lives.
struct IndexUpload {
    std::shared_ptr<std::vector<BYTE>> list;
    gl::Buffer buffer;
};

// Binds `buffer` to GL_ARRAY_BUFFER for the scope, which touches no vertex array's element
// binding, and puts the previous binding back.
class BoundArrayBuffer {
public:
    explicit BoundArrayBuffer(const gl::Buffer& buffer)
    {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    }
    ~BoundArrayBuffer() { glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous)); }
    BoundArrayBuffer(const BoundArrayBuffer&) = delete;
    BoundArrayBuffer& operator=(const BoundArrayBuffer&) = delete;

private:
    GLint previous = 0;
};

class GLMeshCopy final : public MeshDeviceCopy {
public:
    const BYTE* MapVertices(Mesh& mesh) override
    {
        if (!HoldsVerticesOf(mesh))
            return nullptr;
        const BoundArrayBuffer bound(vertices);
        return static_cast<const BYTE*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, VertexBytes(mesh), GL_MAP_READ_BIT));
    }

    void UnmapVertices(Mesh& mesh) override
    {
        if (!gl::MakeDeviceCurrent(mesh.Device()) || !vertices.BelongsToCurrentContext())
            return;
        const BoundArrayBuffer bound(vertices);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }

    bool ReadVertices(Mesh& mesh, std::vector<BYTE>& bytes) override
    {
        if (!HoldsVerticesOf(mesh) || bytes.size() != static_cast<size_t>(VertexBytes(mesh)))
            return false;
        const BoundArrayBuffer bound(vertices);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, VertexBytes(mesh), bytes.data());
        return true;
    }

    gl::Buffer vertices;
    std::shared_ptr<IndexUpload> indices;
    unsigned vertexRevision = 0;
    unsigned indexRevision = 0;
    unsigned attributeRevision = 0;
    // Every index names an existing vertex; GL must never read past the vertex buffer.
    bool indicesValid = false;
    // Whether every face has the same attribute, and which.
    bool singleAttribute = false;
    DWORD attribute = 0;
    std::map<DWORD, SubsetIndices> subsets;

private:
    static GLsizeiptr VertexBytes(Mesh& mesh)
    {
        return static_cast<GLsizeiptr>(mesh.GetNumVertices()) * static_cast<GLsizeiptr>(mesh.Layout().size);
    }
    // Whether this copy's vertex buffer, in a context that can be made current, is the mesh's
    // latest vertices.
    bool HoldsVerticesOf(Mesh& mesh) const
    {
        return gl::MakeDeviceCurrent(mesh.Device()) && vertices.BelongsToCurrentContext() &&
               vertexRevision == mesh.VertexRevision();
    }
};

class GLIndexCopy final : public MeshDeviceCopy {
public:
    gl::Buffer indices;
    unsigned revision = 0;
    DWORD largestIndex = 0;
};

// Uploads through GL_ARRAY_BUFFER whatever the buffer holds, so no vertex array's element
// binding is touched, and puts the previous binding back.
void Upload(const gl::Buffer& buffer, const void* data, size_t bytes)
{
    const BoundArrayBuffer bound(buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
}

size_t IndexBytes(const Mesh& mesh) { return mesh.HasWideIndices() ? 4 : 2; }

// The upload of the mesh's index list in the current context, made when there is none.
std::shared_ptr<IndexUpload> UploadedIndices(const Mesh& mesh)
{
    static std::unordered_map<const std::vector<BYTE>*, std::weak_ptr<IndexUpload>> uploads;
    const std::shared_ptr<std::vector<BYTE>>& list = mesh.IndexList();
    std::weak_ptr<IndexUpload>& slot = uploads[list.get()];
    std::shared_ptr<IndexUpload> upload = slot.lock();
    if (upload && upload->buffer.BelongsToCurrentContext())
        return upload;
    upload = std::make_shared<IndexUpload>(IndexUpload{list, gl::MakeBuffer()});
    Upload(upload->buffer, list->data(), list->size());
    slot = upload;
    // Lists nobody draws any more leave the table now and then.
    if (uploads.size() > 64 && uploads.size() % 64 == 0)
        for (auto it = uploads.begin(); it != uploads.end();)
            it = it->second.expired() ? uploads.erase(it) : std::next(it);
    return upload;
}

// Brings the copy up to date with the mesh's CPU memory, then lets the CPU's vertices go. Buffers
// made in another context (the device was re-created) are made afresh. False when the mesh's
// vertices are to be had nowhere.
bool Refresh(Mesh& mesh, GLMeshCopy& copy)
{
    if (!copy.vertices.BelongsToCurrentContext() || !copy.indices || !copy.indices->buffer.BelongsToCurrentContext()) {
        copy.vertices = gl::MakeBuffer();
        copy.indices.reset();
        copy.subsets.clear();
        copy.vertexRevision = copy.indexRevision = copy.attributeRevision = 0;
    }
    const DWORD faces = mesh.GetNumFaces();
    if (copy.vertexRevision != mesh.VertexRevision()) {
        const BYTE* vertices = mesh.Vertices();
        if (!vertices)
            return false;
        Upload(copy.vertices, vertices, static_cast<size_t>(mesh.GetNumVertices()) * mesh.Layout().size);
        copy.vertexRevision = mesh.VertexRevision();
    }
    mesh.LeaveVerticesOnDevice();
    if (copy.indexRevision != mesh.IndexRevision()) {
        copy.indices = UploadedIndices(mesh);
        copy.indicesValid = true;
        for (DWORD face = 0; face < faces && copy.indicesValid; ++face)
            for (UINT corner = 0; corner < 3; ++corner)
                copy.indicesValid = copy.indicesValid && mesh.Index(face, corner) < mesh.GetNumVertices();
        copy.indexRevision = mesh.IndexRevision();
        copy.subsets.clear();
    }
    if (copy.attributeRevision != mesh.AttributeRevision()) {
        copy.attribute = mesh.Attribute(0);
        copy.singleAttribute = true;
        for (DWORD face = 1; face < faces && copy.singleAttribute; ++face)
            copy.singleAttribute = mesh.Attribute(face) == copy.attribute;
        copy.attributeRevision = mesh.AttributeRevision();
        copy.subsets.clear();
    }
    return true;
}

const SubsetIndices& Subset(Mesh& mesh, GLMeshCopy& copy, DWORD attributeId)
{
    SubsetIndices& subset = copy.subsets[attributeId];
    if (subset.buffer)
        return subset;
    const size_t indexBytes = IndexBytes(mesh);
    std::vector<BYTE> gathered;
    for (DWORD face = 0; face < mesh.GetNumFaces(); ++face)
        if (mesh.Attribute(face) == attributeId)
            gathered.insert(gathered.end(), mesh.IndexBytes() + face * 3 * indexBytes,
                            mesh.IndexBytes() + (face + 1) * 3 * indexBytes);
    subset.buffer = gl::MakeBuffer();
    subset.indexCount = static_cast<UINT>(gathered.size() / indexBytes);
    if (!gathered.empty())
        Upload(subset.buffer, gathered.data(), gathered.size());
    return subset;
}

// The mesh's up-to-date copy, or null when its vertices are lost.
GLMeshCopy* MeshCopy(Mesh& mesh)
{
    std::unique_ptr<MeshDeviceCopy>& slot = mesh.DeviceCopy();
    if (!slot)
        slot = std::make_unique<GLMeshCopy>();
    auto& copy = static_cast<GLMeshCopy&>(*slot);
    return Refresh(mesh, copy) ? &copy : nullptr;
}

GLIndexCopy& IndexCopy(IndexBuffer& indexBuffer)
{
    std::unique_ptr<MeshDeviceCopy>& slot = indexBuffer.DeviceCopy();
    if (!slot)
        slot = std::make_unique<GLIndexCopy>();
    auto& copy = static_cast<GLIndexCopy&>(*slot);
    if (!copy.indices.BelongsToCurrentContext()) {
        copy.indices = gl::MakeBuffer();
        copy.revision = 0;
    }
    if (copy.revision != indexBuffer.Revision()) {
        const UINT count = indexBuffer.IndexCount();
        Upload(copy.indices, indexBuffer.Bytes(), static_cast<size_t>(count) * (indexBuffer.HasWideIndices() ? 4 : 2));
        copy.largestIndex = 0;
        for (UINT slotIndex = 0; slotIndex < count; ++slotIndex)
            copy.largestIndex = std::max(copy.largestIndex, indexBuffer.Index(slotIndex));
        copy.revision = indexBuffer.Revision();
    }
    return copy;
}

} // namespace

HRESULT DrawMeshWithIndexBuffer(Mesh& mesh, IndexBuffer& indexBuffer, UINT startIndex, UINT indexCount)
{
    IDirect3DDevice9* device = mesh.Device();
    if (!gl::MakeDeviceCurrent(device))
        return D3D_OK;
    const GLMeshCopy* meshCopy = MeshCopy(mesh);
    if (!meshCopy)
        return D3DERR_INVALIDCALL;
    const GLIndexCopy& indexCopy = IndexCopy(indexBuffer);
    if (indexCopy.largestIndex >= mesh.GetNumVertices())
        return D3DERR_INVALIDCALL;
    const GLenum indexType = mesh.HasWideIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    return gl::DrawIndexedTriangles(device, meshCopy->vertices.Name(), indexCopy.indices.Name(), mesh.GetFVF(),
                                    mesh.Layout().size, indexType, startIndex, indexCount);
}

HRESULT DrawMeshSubset(Mesh& mesh, DWORD attributeId)
{
    IDirect3DDevice9* device = mesh.Device();
    if (!gl::MakeDeviceCurrent(device))
        return D3D_OK;
    GLMeshCopy* refreshed = MeshCopy(mesh);
    if (!refreshed || !refreshed->indicesValid)
        return D3DERR_INVALIDCALL;
    GLMeshCopy& copy = *refreshed;

    const GLenum indexType = mesh.HasWideIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (copy.singleAttribute) {
        if (copy.attribute != attributeId)
            return D3D_OK;
        return gl::DrawIndexedTriangles(device, copy.vertices.Name(), copy.indices->buffer.Name(), mesh.GetFVF(),
                                        mesh.Layout().size, indexType, 0, mesh.GetNumFaces() * 3);
    }
    const SubsetIndices& subset = Subset(mesh, copy, attributeId);
    if (subset.indexCount == 0)
        return D3D_OK;
    return gl::DrawIndexedTriangles(device, copy.vertices.Name(), subset.buffer.Name(), mesh.GetFVF(),
                                    mesh.Layout().size, indexType, 0, subset.indexCount);
}
