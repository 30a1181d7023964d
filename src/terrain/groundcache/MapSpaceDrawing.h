// Drawing patches laid flat in map space into a band of rows of a render-target texture,
// through one of Terrain.fx's map-space techniques: the ground cache's tiles (GroundTileTech)
// and the export's baked ground (GroundBakeTech). Which patches go where is the caller's.
#pragma once

#include "platform/gfx/D3DX9.h"

// Keeps the device's render target and viewport while something else is drawn into, and puts
// them back when it goes.
class RenderTargetKeeper {
public:
    explicit RenderTargetKeeper(IDirect3DDevice9* device);
    ~RenderTargetKeeper();
    RenderTargetKeeper(const RenderTargetKeeper&) = delete;
    RenderTargetKeeper& operator=(const RenderTargetKeeper&) = delete;

    // False when the device would not tell its target: then nothing is to be drawn elsewhere.
    bool Kept() const { return target != nullptr; }

private:
    IDirect3DDevice9* device;
    IDirect3DSurface9* target = nullptr;
    D3DVIEWPORT9 viewport{};
};

// Makes level 0 of `texture` the device's target; false when the device cannot draw into it.
bool DrawInto(IDirect3DDevice9* device, IDirect3DTexture9* texture);

// A map-space placement mirrored across the map line u = edge (v = edge): m becomes 2e - m.
D3DXVECTOR4 MirroredAcrossU(const D3DXVECTOR4& textureFromMap, float edge);
D3DXVECTOR4 MirroredAcrossV(const D3DXVECTOR4& textureFromMap, float edge);

// Rows firstRow .. firstRow + rows of the square `size`-texel target just bound, cleared, with
// the technique's pass open while the band lives; the effect's textures are the caller's to set.
class MapSpaceBand {
public:
    // `footprintLog2`: ground-texture widths a texel of the target spans, as a power of two.
    MapSpaceBand(IDirect3DDevice9* device, ID3DXEffect* effect, const char* technique, int size, int firstRow,
                 int rows, float footprintLog2);
    ~MapSpaceBand();
    MapSpaceBand(const MapSpaceBand&) = delete;
    MapSpaceBand& operator=(const MapSpaceBand&) = delete;

    // Patches drawn next land with map coordinates uv at texture coordinates uv * xy + zw.
    void Place(const D3DXVECTOR4& textureFromMap);

private:
    ID3DXEffect* effect;
    float bandScale;
    float bandOffset;
};
