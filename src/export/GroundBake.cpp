// Each band is drawn the way the ground cache draws a band of a tile (MapSpaceDrawing): the
// patches whose rows it crosses, each at its own place, and the last column and row of
// patches mirrored across the terrain's far edges.
#include "export/GroundBake.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gfx/FrameCapture.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"
#include "terrain/groundcache/MapSpaceDrawing.h"

namespace {

// A band narrower than this costs more in draw calls than it spreads (as for the ground cache).
constexpr int kFewestRows = 16;

// Draws rows firstRow .. firstRow + rows of the bound target.
void DrawBand(const BakeInputs& inputs, IDirect3DDevice9* device, ID3DXEffect* effect, int size, int firstRow,
              int rows)
{
    inputs.SetOn(effect);
    // A texel spans kGroundRepeats / size ground-texture widths: the effect reads the one mip
    // level of each ground whose texels match the bake's.
    MapSpaceBand band(device, effect, kGroundBakeTechnique, size, firstRow, rows,
                      static_cast<float>(std::log2(kGroundRepeats / static_cast<double>(size))));
    float edgeU = 0.0f, edgeV = 0.0f;
    for (const BakeInputs::Mesh& mesh : inputs.Meshes()) {
        edgeU = std::max(edgeU, mesh.uMax);
        edgeV = std::max(edgeV, mesh.vMax);
    }
    const float bandTop = static_cast<float>(firstRow) / static_cast<float>(size);
    const float bandBottom = static_cast<float>(firstRow + rows) / static_cast<float>(size);
    const D3DXVECTOR4 inPlace(1.0f, 1.0f, 0.0f, 0.0f);
    for (const BakeInputs::Mesh& mesh : inputs.Meshes()) {
        const bool lastColumn = mesh.uMax == edgeU;
        const bool lastRow = mesh.vMax == edgeV;
        // The texels beyond the last grid line lie past every patch; a viewer's filtering at the
        // terrain's edge reads them.
        const float reach = lastRow ? 2.0f * edgeV - mesh.vMin : mesh.vMax;
        if (mesh.vMin > bandBottom || reach < bandTop)
            continue;
        const D3DXVECTOR4 acrossU = MirroredAcrossU(inPlace, edgeU);
        band.Place(inPlace);
        mesh.mesh->DrawSubset(0);
        if (lastColumn) {
            band.Place(acrossU);
            mesh.mesh->DrawSubset(0);
        }
        if (lastRow) {
            band.Place(MirroredAcrossV(inPlace, edgeV));
            mesh.mesh->DrawSubset(0);
        }
        if (lastColumn && lastRow) {
            band.Place(MirroredAcrossV(acrossU, edgeV));
            mesh.mesh->DrawSubset(0);
        }
    }
}

}  // namespace

bool GroundBake::Start(const Terrain& terrain, const TerrainSnapshot& snapshot, int size_, std::string& error)
{
    Release();
    if (!terrain.Device() || !terrain.Effect() || FAILED(terrain.Effect()->SetTechnique(kGroundBakeTechnique))) {
        error = "the terrain effect file has no \"" + std::string(kGroundBakeTechnique) +
                "\" technique to bake the ground with";
        return false;
    }
    if (size_ < 1 || FAILED(terrain.Device()->CreateTexture(static_cast<UINT>(size_), static_cast<UINT>(size_), 1,
                                                          D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                          &target, nullptr))) {
        target = nullptr;
        error = "the device cannot make a " + std::to_string(size_) + " x " + std::to_string(size_) +
                " texture to bake the ground into";
        return false;
    }
    if (!inputs.Copy(terrain, snapshot, error)) {
        Release();
        return false;
    }
    device = terrain.Device();
    device->AddRef();
    effect = terrain.Effect();
    effect->AddRef();
    size = size_;
    rowsDrawn = 0;
    return true;
}

bool GroundBake::Advance(long long texels, std::string& error)
{
    if (!target || Drawn())
        return true;
    const long long wanted = std::max<long long>(kFewestRows, texels / size);
    const int rows = static_cast<int>(std::min<long long>(size - rowsDrawn, wanted));
    // Inside a scene of its own when no frame's scene is open, leaving the device drawing where
    // it drew before.
    const bool ownScene = SUCCEEDED(device->BeginScene());
    bool drawn = false;
    {
        const RenderTargetKeeper frameTarget(device);
        drawn = frameTarget.Kept() && DrawInto(device, target);
        if (drawn)
            DrawBand(inputs, device, effect, size, rowsDrawn, rows);
    }
    if (ownScene)
        device->EndScene();
    if (!drawn) {
        error = "the device cannot draw the baked ground";
        Release();
        return false;
    }
    rowsDrawn += rows;
    return true;
}

bool GroundBake::ReadBackImage(Image8& baked, std::string& error)
{
    baked = Image8();
    std::vector<unsigned char> rgba;
    UINT width = 0, height = 0;
    const bool read = Drawn() && SUCCEEDED(CaptureRenderTarget(device, target, 0, rgba, width, height)) &&
                      width == static_cast<UINT>(size) && height == static_cast<UINT>(size);
    Release();
    if (!read) {
        error = "the device cannot read back the baked ground";
        return false;
    }
    baked = Image8(static_cast<int>(width), static_cast<int>(height), 3);
    for (std::size_t texel = 0; texel < static_cast<std::size_t>(width) * height; ++texel)
        for (std::size_t c = 0; c < 3; ++c)
            baked.pixels[texel * 3 + c] = rgba[texel * 4 + c];
    return true;
}

void GroundBake::Release()
{
    inputs.Release();
    SafeRelease(target);
    SafeRelease(effect);
    SafeRelease(device);
    size = 0;
    rowsDrawn = 0;
}

bool BakeBaseColour(const Terrain& terrain, const TerrainSnapshot& snapshot, int size, Image8& baked,
                    std::string& error)
{
    GroundBake bake;
    return bake.Start(terrain, snapshot, size, error) &&
           bake.Advance(std::numeric_limits<long long>::max(), error) && bake.ReadBackImage(baked, error);
}
