// The index buffer a patch draws with when level of detail is on: the list of its current level
// and edges, made again only when they change, drawn over the patch mesh's own vertices.
#pragma once

#include "platform/gfx/D3DX9.h"
#include "terrain/PatchLod.h"

// What one draw put on screen, for the terrain's counters.
struct PatchDrawCounts {
    int triangles = 0;
    int vertices = 0;
};

class PatchLodBuffer {
public:
    PatchLodBuffer() = default;
    ~PatchLodBuffer();
    PatchLodBuffer(const PatchLodBuffer&) = delete;
    PatchLodBuffer& operator=(const PatchLodBuffer&) = delete;

    // Draws the cols x rows patch `mesh` (made on `device`) at `level`, its edges following `edgeLevels`. Level 0
    // with no coarser edge draws the mesh's own list. When the buffer cannot be made, the mesh
    // is drawn whole, so the picture keeps no hole.
    PatchDrawCounts Draw(IDirect3DDevice9* device, ID3DXMesh* mesh, int cols, int rows, int level, const EdgeLevels& edgeLevels);
    void Release();

private:
    bool Rebuild(IDirect3DDevice9* device, int cols, int rows, int level, const EdgeLevels& edgeLevels);

    IDirect3DIndexBuffer9* indices = nullptr;
    UINT capacity = 0;  // indices the buffer holds; the list may use fewer
    int builtLevel = -1;
    EdgeLevels builtEdges{};
    PatchDrawCounts built;
};
