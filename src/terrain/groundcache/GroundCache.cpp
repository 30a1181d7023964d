// Making, keeping and letting go of ground tiles on the device. A tile is the patch drawn in map
// space over its interior, with the eight patches around it drawn over the border; where the
// terrain ends, the patch itself mirrored across its edge stands in for the missing neighbour,
// so that filtering at the terrain's edge reads the ground beside it, not an empty border.
#include "terrain/groundcache/GroundCache.h"

#include <algorithm>

#include "camera/Camera.h"
#include "diagnostics/Logger.h"
#include "heightfield/HeightMap.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"

namespace {

// What the border shows where a tile's drawing leaves a gap (it never should): the grounds'
// middle grey rather than black.
constexpr D3DCOLOR kTileClearColour = 0xFF606060;
constexpr float kFallbackGroundSize = 256.0f;

bool HasTechnique(ID3DXEffect* effect, const char* name)
{
    return SUCCEEDED(effect->SetTechnique(name));
}

}  // namespace

GroundCache::GroundCache(Terrain& terrain_)
    : terrain(terrain_),
      device(terrain_.device),
      effect(terrain_.effect),
      book(terrain_.patches.size(), kMemoryBudget, kTexelsPerFrame),
      tiles(terrain_.patches.size(), nullptr)
{
    if (!effect || !device || !terrain.heightMap)
        return;
    if (!HasTechnique(effect, kCachedTerrainTechnique) || !HasTechnique(effect, kGroundTileTechnique)) {
        LOG_INFO("The terrain effect file has no ground-cache techniques (\"" << kCachedTerrainTechnique << "\", \""
                                                                             << kGroundTileTechnique
                                                                             << "\"): every pixel blends the grounds.");
        return;
    }
    float groundSize = 0.0f;
    for (IDirect3DTexture9* ground : terrain.splatTextures) {
        D3DSURFACE_DESC desc{};
        if (ground && SUCCEEDED(ground->GetLevelDesc(0, &desc)))
            groundSize = std::max(groundSize, static_cast<float>(desc.Width));
    }
    groundTexelsAcrossTerrain = kGroundRepeats * (groundSize > 0.0f ? groundSize : kFallbackGroundSize);
    D3DCAPS9 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0)
        largestTile = std::min(largestTile, static_cast<int>(caps.MaxTextureWidth));
    usable = true;
}

GroundCache::~GroundCache()
{
    for (IDirect3DTexture9*& tile : tiles)
        SafeRelease(tile);
}

IDirect3DTexture9* GroundCache::TileOf(size_t patch) const
{
    return usable && patch < tiles.size() ? tiles[patch] : nullptr;
}

D3DXVECTOR4 GroundCache::TileFromMap(size_t patch) const
{
    return TileTransform(patch, book.ReadySize(patch));
}

D3DXVECTOR4 GroundCache::TileTransform(size_t patch, int size) const
{
    const Patch& p = *terrain.patches[patch];
    const double width = terrain.heightMap->width;
    const double height = terrain.heightMap->height;
    const double interior = TileInterior(size);
    const double border = TileBorder(size);
    // Texel t of the tile (0 .. size) shows map coordinate m where
    // t = border + (m - x0 / W) * W / (x1 - x0) * interior.
    const double scaleU = width * interior / ((p.x1 - p.x0) * static_cast<double>(size));
    const double scaleV = height * interior / ((p.z1 - p.z0) * static_cast<double>(size));
    const double offsetU = (border - p.x0 * interior / (p.x1 - p.x0)) / size;
    const double offsetV = (border - p.z0 * interior / (p.z1 - p.z0)) / size;
    return D3DXVECTOR4(static_cast<float>(scaleU), static_cast<float>(scaleV), static_cast<float>(offsetU),
                       static_cast<float>(offsetV));
}

int GroundCache::WantedSize(const Camera& camera, size_t patch) const
{
    D3DVIEWPORT9 viewport{};
    if (FAILED(device->GetViewport(&viewport)))
        viewport.Height = 0;
    // The projection's second diagonal element is the focal length for a height of 2.
    const double pixelsPerUnit = camera.GetProjMatrix()->m[1][1] * static_cast<double>(viewport.Height) * 0.5;
    const Patch& p = *terrain.patches[patch];
    const double patchWidth = std::max(p.x1 - p.x0, p.z1 - p.z0);
    const double fullDetail = groundTexelsAcrossTerrain * patchWidth / terrain.heightMap->width;
    const double distance = DistanceToBox(*camera.GetEyePt(), p.bounds);
    return TileSizeFor(TexelsNeeded(patchWidth, distance, pixelsPerUnit, fullDetail), largestTile);
}

void GroundCache::Update(const Camera& camera, const std::vector<std::pair<float, size_t>>& drawOrder)
{
    tilesMadeLastFrame = 0;
    if (!usable)
        return;
    std::vector<TileRequest> visible;
    visible.reserve(drawOrder.size());
    for (const auto& [distance, patch] : drawOrder)
        visible.push_back({patch, WantedSize(camera, patch)});
    const GroundTileBook::Plan plan = book.PlanFrame(visible);
    for (size_t patch : plan.release)
        SafeRelease(tiles[patch]);
    if (plan.make.empty())
        return;

    IDirect3DSurface9* previousTarget = nullptr;
    D3DVIEWPORT9 previousViewport{};
    device->GetViewport(&previousViewport);
    if (FAILED(device->GetRenderTarget(0, &previousTarget)))
        return;
    for (const TileRequest& request : plan.make) {
        int size = std::min(request.wantedSize, largestTile);
        while (usable && !MakeTile(request.patch, size)) {
            if (size <= kMinTileSize) {
                GiveUp("the device cannot draw into a texture");
                break;
            }
            size /= 2;
            largestTile = size;
            if (!std::exchange(loggedSmallerTiles, true))
                LOG_INFO("Ground cache: the device cannot make a " << size * 2 << " x " << size * 2
                                                                      << " tile; tiles stay at most " << size << " x "
                                                                      << size << ".");
        }
    }
    device->SetRenderTarget(0, previousTarget);
    device->SetViewport(&previousViewport);
    SafeRelease(previousTarget);
}

bool GroundCache::MakeTile(size_t patch, int size)
{
    IDirect3DTexture9* tile = nullptr;
    if (FAILED(device->CreateTexture(size, size, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8,
                                     D3DPOOL_DEFAULT, &tile, nullptr)))
        return false;
    IDirect3DSurface9* surface = nullptr;
    const bool bound = SUCCEEDED(tile->GetSurfaceLevel(0, &surface)) && SUCCEEDED(device->SetRenderTarget(0, surface));
    SafeRelease(surface);
    if (!bound) {
        SafeRelease(tile);
        return false;
    }
    DrawTileContents(patch, size);
    tile->GenerateMipSubLevels();
    ++tilesMadeLastFrame;
    SafeRelease(tiles[patch]);
    tiles[patch] = tile;
    book.Made(patch, size);
    return true;
}

void GroundCache::DrawTileContents(size_t patch, int size)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kTileClearColour, 1.0f, 0);
    const long long n = terrain.PatchesPerSide();
    const long long row = static_cast<long long>(patch) / n;
    const long long column = static_cast<long long>(patch) % n;
    const D3DXVECTOR4 own = TileTransform(patch, size);
    const Patch& centre = *terrain.patches[patch];
    const float edgeU[2] = {static_cast<float>(centre.x0) / terrain.heightMap->width,
                            static_cast<float>(centre.x1) / terrain.heightMap->width};
    const float edgeV[2] = {static_cast<float>(centre.z0) / terrain.heightMap->height,
                            static_cast<float>(centre.z1) / terrain.heightMap->height};

    effect->SetTechnique(kGroundTileTechnique);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            const bool mirrorU = column + dx < 0 || column + dx >= n;
            const bool mirrorV = row + dz < 0 || row + dz >= n;
            const size_t source = static_cast<size_t>((row + (mirrorV ? 0 : dz)) * n + column + (mirrorU ? 0 : dx));
            if (source >= terrain.patches.size() || !terrain.patches[source]->mesh)
                continue;
            // Mirroring across the edge e: m becomes 2e - m, so m * s + o becomes m * -s + (2es + o).
            D3DXVECTOR4 transform = own;
            if (mirrorU) {
                transform.x = -own.x;
                transform.z = 2.0f * edgeU[dx > 0] * own.x + own.z;
            }
            if (mirrorV) {
                transform.y = -own.y;
                transform.w = 2.0f * edgeV[dz > 0] * own.y + own.w;
            }
            effect->SetVector("tileFromMap", &transform);
            effect->CommitChanges();
            terrain.patches[source]->Draw();
        }
    }
    effect->EndPass();
    effect->End();
}

void GroundCache::MarkStale(int x0, int z0, int x1, int z1)
{
    const long long n = terrain.PatchesPerSide();
    for (size_t patch = 0; patch < terrain.patches.size(); ++patch) {
        // A tile's border shows its neighbours: it is touched by whatever touches them.
        const long long row = static_cast<long long>(patch) / n;
        const long long column = static_cast<long long>(patch) % n;
        const auto first = static_cast<size_t>(std::max(row - 1, 0ll) * n + std::max(column - 1, 0ll));
        const auto last = static_cast<size_t>(std::min(row + 1, n - 1) * n + std::min(column + 1, n - 1));
        if (last >= terrain.patches.size())
            continue;
        const Patch& low = *terrain.patches[first];
        const Patch& high = *terrain.patches[last];
        if (x0 <= high.x1 && low.x0 <= x1 && z0 <= high.z1 && low.z0 <= z1)
            book.MarkStale(patch);
    }
}

void GroundCache::GiveUp(const char* why)
{
    LOG_ERROR("Ground cache off: " << why << "; every pixel blends the grounds.");
    usable = false;
    for (IDirect3DTexture9*& tile : tiles)
        SafeRelease(tile);
}
