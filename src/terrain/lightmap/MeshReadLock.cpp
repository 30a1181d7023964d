// Taking and giving back the two read locks of a mesh, index buffer first on the way back.
#include "terrain/lightmap/MeshReadLock.h"

#include <utility>

MeshReadLock::MeshReadLock(ID3DXMesh* lockedMesh)
{
    if (!lockedMesh)
        return;
    void* vertexData = nullptr;
    if (FAILED(lockedMesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)) || !vertexData)
        return;
    void* indexData = nullptr;
    if (FAILED(lockedMesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)) || !indexData) {
        // The vertex lock is given back by hand: mesh is still null here, so Unlock would return
        // early and leave it taken.
        lockedMesh->UnlockVertexBuffer();
        return;
    }
    // Set only after both locks succeed, since Held and Unlock go by this pointer alone.
    mesh = lockedMesh;
    vertices = static_cast<const BYTE*>(vertexData);
    indices = indexData;
}

MeshReadLock::~MeshReadLock()
{
    Unlock();
}

// Emptying the source leaves its destructor nothing to unlock, so the locks are given back once.
MeshReadLock::MeshReadLock(MeshReadLock&& other) noexcept
    : mesh(std::exchange(other.mesh, nullptr)),
      vertices(std::exchange(other.vertices, nullptr)),
      indices(std::exchange(other.indices, nullptr))
{
}

MeshReadLock& MeshReadLock::operator=(MeshReadLock&& other) noexcept
{
    if (this != &other) {
        // Locks already held go back before their pointers are overwritten; the self-move check
        // keeps this from dropping the very locks being moved.
        Unlock();
        mesh = std::exchange(other.mesh, nullptr);
        vertices = std::exchange(other.vertices, nullptr);
        indices = std::exchange(other.indices, nullptr);
    }
    return *this;
}

void MeshReadLock::Unlock()
{
    if (!mesh)
        return;
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    mesh = nullptr;
    vertices = nullptr;
    indices = nullptr;
}
