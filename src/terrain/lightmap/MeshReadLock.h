// Holds a mesh's vertex and index buffers locked for reading, both or neither, and unlocks them
// when it goes, whichever way the code holding it is left: a mesh left locked can no longer be
// drawn.
#pragma once

#include "platform/gfx/D3DX9.h"

class MeshReadLock {
public:
    MeshReadLock() = default;
    // Holds nothing when either buffer cannot be locked.
    explicit MeshReadLock(ID3DXMesh* mesh);
    ~MeshReadLock();
    MeshReadLock(MeshReadLock&& other) noexcept;
    MeshReadLock& operator=(MeshReadLock&& other) noexcept;
    MeshReadLock(const MeshReadLock&) = delete;
    MeshReadLock& operator=(const MeshReadLock&) = delete;

    bool Held() const { return mesh != nullptr; }
    const BYTE* Vertices() const { return vertices; }
    const void* Indices() const { return indices; }

private:
    void Unlock();

    ID3DXMesh* mesh = nullptr;  // not owned
    const BYTE* vertices = nullptr;
    const void* indices = nullptr;
};
