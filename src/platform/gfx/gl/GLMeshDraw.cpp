// Mesh drawing on a GL device: the mesh's GL copy (vertex and index buffers, refreshed after
// an unlock) and one indexed draw per subset or per caller's index buffer, through the
// fixed-function emulation or through the active effect pass, as the device decides. On the
// null device a draw does nothing.
#include <algorithm>
#include <map>

#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/gl/GLDeviceAccess.h"

namespace {

// Indices of the faces of one attribute value, when the mesh mixes several.
struct SubsetIndices {
    gl::Buffer buffer;
    UINT indexCount = 0;
};

class GLMeshCopy final : public MeshDeviceCopy {
public:
    gl::Buffer vertices;
    gl::Buffer indices;
    unsigned vertexRevision = 0;
    unsigned indexRevision = 0;
    unsigned attributeRevision = 0;
    // Every index names an existing vertex; GL must never read past the vertex buffer.
    bool indicesValid = false;
    // Whether every face has the same attribute, and which.
    bool singleAttribute = false;
    DWORD attribute = 0;
    std::map<DWORD, SubsetIndices> subsets;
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
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
}

size_t IndexBytes(const Mesh& mesh) { return mesh.HasWideIndices() ? 4 : 2; }

// Brings the copy up to date with the mesh's CPU memory. Buffers made in another context (the
// device was re-created) are made afresh.
void Refresh(Mesh& mesh, GLMeshCopy& copy)
{
    if (!copy.vertices.BelongsToCurrentContext() || !copy.indices.BelongsToCurrentContext()) {
        copy.vertices = gl::MakeBuffer();
        copy.indices = gl::MakeBuffer();
        copy.subsets.clear();
        copy.vertexRevision = copy.indexRevision = copy.attributeRevision = 0;
    }
    const DWORD faces = mesh.GetNumFaces();
    if (copy.vertexRevision != mesh.VertexRevision()) {
        Upload(copy.vertices, mesh.Vertices(), static_cast<size_t>(mesh.GetNumVertices()) * mesh.Layout().size);
        copy.vertexRevision = mesh.VertexRevision();
    }
    if (copy.indexRevision != mesh.IndexRevision()) {
        Upload(copy.indices, mesh.IndexBytes(), static_cast<size_t>(faces) * 3 * IndexBytes(mesh));
        copy.indicesValid = true;
        for (DWORD face = 0; face < faces && copy.indicesValid; ++face)
            for (UINT corner = 0; corner < 3; ++corner)
                copy.indicesValid = copy.indicesValid && mesh.Index(face, corner) < mesh.GetNumVertices();
        copy.indexRevision = mesh.IndexRevision();
        copy.subsets.clear();
    }
    if (copy.attributeRevision != mesh.AttributeRevision()) {
        const DWORD* attributes = mesh.Attributes();
        copy.attribute = attributes[0];
        copy.singleAttribute = true;
        for (DWORD face = 1; face < faces && copy.singleAttribute; ++face)
            copy.singleAttribute = attributes[face] == copy.attribute;
        copy.attributeRevision = mesh.AttributeRevision();
        copy.subsets.clear();
    }
}

const SubsetIndices& Subset(Mesh& mesh, GLMeshCopy& copy, DWORD attributeId)
{
    SubsetIndices& subset = copy.subsets[attributeId];
    if (subset.buffer)
        return subset;
    const size_t indexBytes = IndexBytes(mesh);
    std::vector<BYTE> gathered;
    for (DWORD face = 0; face < mesh.GetNumFaces(); ++face)
        if (mesh.Attributes()[face] == attributeId)
            gathered.insert(gathered.end(), mesh.IndexBytes() + face * 3 * indexBytes,
                            mesh.IndexBytes() + (face + 1) * 3 * indexBytes);
    subset.buffer = gl::MakeBuffer();
    subset.indexCount = static_cast<UINT>(gathered.size() / indexBytes);
    if (!gathered.empty())
        Upload(subset.buffer, gathered.data(), gathered.size());
    return subset;
}

GLMeshCopy& MeshCopy(Mesh& mesh)
{
    std::unique_ptr<MeshDeviceCopy>& slot = mesh.DeviceCopy();
    if (!slot)
        slot = std::make_unique<GLMeshCopy>();
    auto& copy = static_cast<GLMeshCopy&>(*slot);
    Refresh(mesh, copy);
    return copy;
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
    const GLMeshCopy& meshCopy = MeshCopy(mesh);
    const GLIndexCopy& indexCopy = IndexCopy(indexBuffer);
    if (indexCopy.largestIndex >= mesh.GetNumVertices())
        return D3DERR_INVALIDCALL;
    const GLenum indexType = mesh.HasWideIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    return gl::DrawIndexedTriangles(device, meshCopy.vertices.Name(), indexCopy.indices.Name(), mesh.GetFVF(),
                                    mesh.Layout().size, indexType, startIndex, indexCount);
}

HRESULT DrawMeshSubset(Mesh& mesh, DWORD attributeId)
{
    IDirect3DDevice9* device = mesh.Device();
    if (!gl::MakeDeviceCurrent(device))
        return D3D_OK;
    GLMeshCopy& copy = MeshCopy(mesh);
    if (!copy.indicesValid)
        return D3DERR_INVALIDCALL;

    const GLenum indexType = mesh.HasWideIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (copy.singleAttribute) {
        if (copy.attribute != attributeId)
            return D3D_OK;
        return gl::DrawIndexedTriangles(device, copy.vertices.Name(), copy.indices.Name(), mesh.GetFVF(),
                                        mesh.Layout().size, indexType, 0, mesh.GetNumFaces() * 3);
    }
    const SubsetIndices& subset = Subset(mesh, copy, attributeId);
    if (subset.indexCount == 0)
        return D3D_OK;
    return gl::DrawIndexedTriangles(device, copy.vertices.Name(), subset.buffer.Name(), mesh.GetFVF(),
                                    mesh.Layout().size, indexType, 0, subset.indexCount);
}
