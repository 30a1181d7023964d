// The vertex of every terrain patch mesh, laid out as its flexible vertex format describes it.
// Filling it is the patch's job (Patch::BuildMesh); the effect reads it as declared here.
#pragma once

#include "platform/gfx/D3DXMath.h"

// How many times the ground textures repeat across the terrain.
constexpr float kGroundRepeats = 8.0f;

struct TerrainVertex {
    static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR diffuse;
    D3DXVECTOR2 terrainUV;  // spans the terrain once: one light-map texel per grid step
    D3DXVECTOR2 detailUV;   // spans the terrain eight times, for the tiled ground textures
};

static_assert(sizeof(TerrainVertex) == 44, "the mesh format expects 44-byte vertices");
static_assert(TerrainVertex::FVF == 0x252);
