// One rectangular block of the terrain grid: its triangle mesh and its world-space bounding box.
// The terrain decides the blocks and owns the patches; culling and ray tests read the box.
#pragma once

#include "camera/AABB.h"
#include "platform/gfx/D3DX9.h"
#include "terrain/PatchLodBuffer.h"

class Terrain;

// 16-bit indices address at most this many vertices, so a patch spans at most 255 cells a side.
constexpr long long kMaxPatchVertices = 65536;

class Patch {
public:
    Patch();
    ~Patch();
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    // Covers grid points x0..x1 by z0..z1, both ends included; returns the mesh creation's code.
    HRESULT BuildMesh(Terrain* terrain, int x0, int z0, int x1, int z1, int parityIndex);
    void ReleaseMesh();
    void Draw();
    // Draws the mesh's vertices at `level`, its edges following `edgeLevels` (see PatchLod.h);
    // nothing without a mesh.
    PatchDrawCounts DrawAtLevel(int level, const EdgeLevels& edgeLevels);

    IDirect3DDevice9* device;  // not owned
    ID3DXMesh* mesh;           // owned
    int x0;
    int z0;
    int x1;
    int z1;
    AABB bounds;

private:
    PatchLodBuffer lod;
};
