// The terrain drawn flat over a render-target texture, the way the ground cache draws a tile
// (MapSpaceDrawing): one band the size of the texture, every patch at its own place, and the
// last column and row of patches mirrored across the terrain's far edges.
#include "export/GroundBake.h"

#include <cmath>

#include "heightfield/HeightMap.h"
#include "platform/gfx/FrameCapture.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"
#include "terrain/groundcache/MapSpaceDrawing.h"

namespace {

void DrawFlat(const Terrain& terrain, const HeightMap& heightMap, int size)
{
    terrain.SetGroundParameters();
    // A texel spans kGroundRepeats / size ground-texture widths: the effect reads the one mip
    // level of each ground whose texels match the bake's.
    MapSpaceBand band(terrain.device, terrain.effect, kGroundBakeTechnique, size, 0, size,
                      static_cast<float>(std::log2(kGroundRepeats / static_cast<double>(size))));
    const D3DXVECTOR4 inPlace(1.0f, 1.0f, 0.0f, 0.0f);
    const size_t perSide = static_cast<size_t>(terrain.PatchesPerSide());
    for (size_t index = 0; index < terrain.patches.size(); ++index) {
        Patch* patch = terrain.patches[index];
        if (!patch || !patch->mesh)
            continue;
        band.Place(inPlace);
        patch->Draw();
        // The texels beyond the last grid line lie past every patch; a viewer's filtering at the
        // terrain's edge reads them.
        const bool lastColumn = index % perSide == perSide - 1;
        const bool lastRow = index / perSide == perSide - 1;
        const D3DXVECTOR4 acrossU = MirroredAcrossU(inPlace, static_cast<float>(patch->x1) / heightMap.width);
        if (lastColumn) {
            band.Place(acrossU);
            patch->Draw();
        }
        if (lastRow) {
            band.Place(MirroredAcrossV(inPlace, static_cast<float>(patch->z1) / heightMap.height));
            patch->Draw();
        }
        if (lastColumn && lastRow) {
            band.Place(MirroredAcrossV(acrossU, static_cast<float>(patch->z1) / heightMap.height));
            patch->Draw();
        }
    }
}

// Draws into `target` inside a scene of its own when no frame's scene is open, and leaves the
// device drawing where it drew before.
bool DrawBake(const Terrain& terrain, const HeightMap& heightMap, IDirect3DTexture9* target, int size)
{
    IDirect3DDevice9* device = terrain.device;
    const bool ownScene = SUCCEEDED(device->BeginScene());
    bool drawn = false;
    {
        const RenderTargetKeeper frameTarget(device);
        drawn = frameTarget.Kept() && DrawInto(device, target);
        if (drawn)
            DrawFlat(terrain, heightMap, size);
    }
    if (ownScene)
        device->EndScene();
    return drawn;
}

}  // namespace

bool BakeBaseColour(const Terrain& terrain, const HeightMap& heightMap, int size, Image8& baked, std::string& error)
{
    baked = Image8();
    const std::string wanted = std::to_string(size) + " x " + std::to_string(size);
    if (!terrain.device || !terrain.effect || FAILED(terrain.effect->SetTechnique(kGroundBakeTechnique))) {
        error = "the terrain effect file has no \"" + std::string(kGroundBakeTechnique) +
                "\" technique to bake the ground with";
        return false;
    }
    IDirect3DTexture9* target = nullptr;
    if (size < 1 || FAILED(terrain.device->CreateTexture(static_cast<UINT>(size), static_cast<UINT>(size), 1,
                                                         D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                         &target, nullptr))) {
        error = "the device cannot make a " + wanted + " texture to bake the ground into";
        return false;
    }
    std::vector<unsigned char> rgba;
    UINT width = 0, height = 0;
    const bool drawn = DrawBake(terrain, heightMap, target, size);
    const bool read = drawn && SUCCEEDED(CaptureRenderTarget(terrain.device, target, 0, rgba, width, height)) &&
                      width == static_cast<UINT>(size) && height == static_cast<UINT>(size);
    SafeRelease(target);
    if (!read) {
        error = std::string("the device cannot ") + (drawn ? "read back" : "draw") + " the " + wanted + " baked ground";
        return false;
    }
    baked = Image8(size, size, 3);
    for (std::size_t texel = 0; texel < static_cast<std::size_t>(size) * size; ++texel)
        for (std::size_t c = 0; c < 3; ++c)
            baked.pixels[texel * 3 + c] = rgba[texel * 4 + c];
    return true;
}
