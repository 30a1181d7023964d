// Making, keeping and letting go of ground tiles on the device. A tile is the patch drawn in map
// space over its interior, with the eight patches around it drawn over the border; where the
// terrain ends, the patch itself mirrored across its edge stands in for the missing neighbour,
// so that filtering at the terrain's edge reads the ground beside it, not an empty border.
#include "terrain/groundcache/GroundCache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "camera/Camera.h"
#include "diagnostics/Logger.h"
#include "heightfield/HeightMap.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"
#include "terrain/groundcache/MapSpaceDrawing.h"

namespace {

constexpr float kFallbackGroundSize = 256.0f;
// The neighbours in a tile's border are drawn with every 4th grid step.
constexpr int kNeighbourLevel = 2;

bool HasTechnique(ID3DXEffect* effect, const char* name)
{
    return SUCCEEDED(effect->SetTechnique(name));
}

}  // namespace

GroundCache::GroundCache(Terrain& terrain_)
    : terrain(terrain_),
      device(terrain_.Device()),
      effect(terrain_.Effect()),
      book(terrain_.Patches().size(), kMemoryBudget, kTexelsPerFrame),
      tiles(terrain_.Patches().size(), nullptr)
{
    if (!effect || !device || !terrain.Heights())
        return;
    if (!HasTechnique(effect, kCachedTerrainTechnique) || !HasTechnique(effect, kGroundTileTechnique)) {
        LOG_INFO("The terrain effect file has no ground-cache techniques (\"" << kCachedTerrainTechnique << "\", \""
                                                                             << kGroundTileTechnique
                                                                             << "\"): every pixel blends the grounds.");
        return;
    }
    float groundSize = 0.0f;
    for (IDirect3DTexture9* ground : terrain.SplatTextures()) {
        D3DSURFACE_DESC desc{};
        if (ground && SUCCEEDED(ground->GetLevelDesc(0, &desc)))
            groundSize = std::max(groundSize, static_cast<float>(desc.Width));
    }
    const double groundTexelsAcrossTerrain = kGroundRepeats * (groundSize > 0.0f ? groundSize : kFallbackGroundSize);
    groundTexelsPerCellX = groundTexelsAcrossTerrain / terrain.Heights()->width;
    groundTexelsPerCellZ = groundTexelsAcrossTerrain / terrain.Heights()->height;
    D3DCAPS9 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0)
        largestTile = std::min(largestTile, static_cast<int>(caps.MaxTextureWidth));
    usable = true;
}

GroundCache::~GroundCache()
{
    for (IDirect3DTexture9*& tile : tiles)
        SafeRelease(tile);
    if (construction)
        SafeRelease(construction->texture);
}

IDirect3DTexture9* GroundCache::TileOf(size_t patch) const
{
    return usable && patch < tiles.size() ? tiles[patch] : nullptr;
}

D3DXVECTOR4 GroundCache::TileFromMap(size_t patch) const
{
    return TileTransform(patch, book.ReadySize(patch));
}

TileLayout GroundCache::LayoutOf(size_t patch, int size) const
{
    const Patch& p = *terrain.Patches()[patch];
    // The ground repeats alike along both axes of a square map; on another the finer one leads.
    return LayOutTile(size, p.x0, p.x1 - p.x0, p.z0, p.z1 - p.z0, std::max(groundTexelsPerCellX, groundTexelsPerCellZ));
}

D3DXVECTOR4 GroundCache::TileTransform(size_t patch, int size) const
{
    // Tile texel t = origin + x * texelsPerCell for grid x = m * W, over a tile of `size` texels.
    const TileLayout layout = LayoutOf(patch, size);
    const double scaleU = terrain.Heights()->width * layout.texelsPerCell / size;
    const double scaleV = terrain.Heights()->height * layout.texelsPerCell / size;
    return D3DXVECTOR4(static_cast<float>(scaleU), static_cast<float>(scaleV), static_cast<float>(layout.originX / size),
                       static_cast<float>(layout.originZ / size));
}

int GroundCache::WantedSize(const Camera& camera, size_t patch) const
{
    D3DVIEWPORT9 viewport{};
    if (FAILED(device->GetViewport(&viewport)))
        viewport.Height = 0;
    // The projection's second diagonal element is the focal length for a height of 2.
    const double pixelsPerUnit = camera.GetProjMatrix()->m[1][1] * static_cast<double>(viewport.Height) * 0.5;
    const Patch& p = *terrain.Patches()[patch];
    const int cells = std::max(p.x1 - p.x0, p.z1 - p.z0);
    const double groundTexelsPerCell = std::max(groundTexelsPerCellX, groundTexelsPerCellZ);
    const double distance = DistanceToBox(*camera.GetEyePt(), p.bounds);
    return TileSizeFor(TexelsNeeded(cells, distance, pixelsPerUnit, cells * groundTexelsPerCell), largestTile, cells,
                       groundTexelsPerCell);
}

void GroundCache::Update(const Camera& camera, const std::vector<std::pair<float, size_t>>& drawOrder)
{
    settled = true;
    if (!usable)
        return;
    std::vector<TileRequest> visible;
    visible.reserve(drawOrder.size());
    for (const auto& [distance, patch] : drawOrder)
        visible.push_back({patch, WantedSize(camera, patch)});
    const GroundTileBook::Plan plan = book.PlanFrame(visible);
    for (size_t patch : plan.release)
        SafeRelease(tiles[patch]);
    if (plan.abandonConstruction && construction) {
        SafeRelease(construction->texture);
        construction.reset();
    }
    if (plan.make.empty())
        return;
    settled = false;

    const RenderTargetKeeper frameTarget(device);
    if (!frameTarget.Kept())
        return;
    long long texels = static_cast<long long>(kTexelsPerFrame);
    for (const TileRequest& request : plan.make) {
        if (!usable)
            break;
        if (construction && construction->patch == request.patch) {
            if (texels > 0 && Build(*construction, texels))
                construction.reset();
            continue;
        }
        // A patch's first tile is made whole whatever the frame has spent (see PlanFrame).
        long long firstTexels = static_cast<long long>(request.wantedSize) * request.wantedSize;
        const bool first = book.ReadySize(request.patch) == 0;
        long long& spent = first ? firstTexels : texels;
        if (spent <= 0 || (construction && firstTexels > spent))
            continue;
        std::optional<Building> building = StartBuilding(request);
        if (!building)
            break;
        if (!Build(*building, spent)) {
            construction = building;
            book.Constructing({building->patch, building->size});
        }
    }
}

std::optional<GroundCache::Building> GroundCache::StartBuilding(const TileRequest& request)
{
    const int asked = std::min(request.wantedSize, largestTile);
    for (int size = asked;; size /= 2) {
        IDirect3DTexture9* texture = nullptr;
        if (SUCCEEDED(device->CreateTexture(size, size, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP,
                                            D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr))) {
            if (size < asked) {
                largestTile = size;
                if (!std::exchange(loggedSmallerTiles, true))
                    LOG_INFO("Ground cache: the device cannot make a " << size * 2 << " x " << size * 2
                                                                       << " tile; tiles stay at most " << size << " x "
                                                                       << size << ".");
            }
            return Building{request.patch, size, texture, 0};
        }
        if (size <= kMinTileSize) {
            GiveUp("the device cannot make a texture to draw into");
            return std::nullopt;
        }
    }
}

bool GroundCache::Build(Building& building, long long& texels)
{
    // A band narrower than this costs more in draw calls than it spreads.
    constexpr int kFewestRows = 16;
    const int rowsLeft = building.size - building.rowsDrawn;
    const int rows = std::min(rowsLeft, std::max(kFewestRows, static_cast<int>(texels / building.size)));
    if (!DrawInto(device, building.texture)) {
        // Giving up ends the construction, which may be `building` itself: nothing of it is
        // touched after.
        SafeRelease(building.texture);
        texels = 0;
        GiveUp("the device cannot draw into a texture");
        return true;
    }
    DrawTileContents(building.patch, building.size, building.rowsDrawn, rows);
    building.rowsDrawn += rows;
    texels -= static_cast<long long>(rows) * building.size;
    if (building.rowsDrawn < building.size)
        return false;
    building.texture->GenerateMipSubLevels();
    SafeRelease(tiles[building.patch]);
    tiles[building.patch] = std::exchange(building.texture, nullptr);
    book.Made(building.patch, building.size);
    if (building.drawnBandsStale)
        book.MarkStale(building.patch);
    ++tilesMade;
    return true;
}

void GroundCache::DrawTileContents(size_t patch, int size, int firstRow, int rows)
{
    const long long n = terrain.PatchesPerSide();
    const long long row = static_cast<long long>(patch) / n;
    const long long column = static_cast<long long>(patch) % n;
    const D3DXVECTOR4 own = TileTransform(patch, size);
    const Patch& centre = *terrain.Patches()[patch];
    const float edgeU[2] = {static_cast<float>(centre.x0) / terrain.Heights()->width,
                            static_cast<float>(centre.x1) / terrain.Heights()->width};
    const float edgeV[2] = {static_cast<float>(centre.z0) / terrain.Heights()->height,
                            static_cast<float>(centre.z1) / terrain.Heights()->height};

    // Ground-texture widths a tile texel spans, as the pixel shader's derivatives would find:
    // a whole mip level of the grounds, whose texels the tile's own then match.
    const double cellsPerTexel = 1.0 / LayoutOf(patch, size).texelsPerCell;
    const double spanU = kGroundRepeats * cellsPerTexel / terrain.Heights()->width;
    const double spanV = kGroundRepeats * cellsPerTexel / terrain.Heights()->height;
    MapSpaceBand band(device, effect, kGroundTileTechnique, size, firstRow, rows,
                      static_cast<float>(std::log2(std::max(spanU, spanV))));
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            const bool mirrorU = column + dx < 0 || column + dx >= n;
            const bool mirrorV = row + dz < 0 || row + dz >= n;
            const size_t source = static_cast<size_t>((row + (mirrorV ? 0 : dz)) * n + column + (mirrorU ? 0 : dx));
            if (source >= terrain.Patches().size() || !terrain.Patches()[source]->mesh)
                continue;
            const D3DXVECTOR4 placement = mirrorU ? MirroredAcrossU(own, edgeU[dx > 0]) : own;
            band.Place(mirrorV ? MirroredAcrossV(placement, edgeV[dz > 0]) : placement);
            Patch& drawn = *terrain.Patches()[source];
            if (dx == 0 && dz == 0) {
                drawn.Draw();
            } else {
                // Only a thin border of a neighbour lands in the tile: a coarser grid of its own
                // vertices draws it at a fraction of the triangles, with ground that differs
                // from its own tile's only where the heights between grid steps bend.
                const int level = std::min(kNeighbourLevel, PatchMaxLevel(drawn.x1 - drawn.x0, drawn.z1 - drawn.z0));
                drawn.DrawAtLevel(level, EdgeLevels{level, level, level, level});
            }
        }
    }
}

void GroundCache::MarkStale(int x0, int z0, int x1, int z1)
{
    const long long n = terrain.PatchesPerSide();
    for (size_t patch = 0; patch < terrain.Patches().size(); ++patch) {
        // A tile's border shows its neighbours: it is touched by whatever touches them.
        const long long row = static_cast<long long>(patch) / n;
        const long long column = static_cast<long long>(patch) % n;
        const auto first = static_cast<size_t>(std::max(row - 1, 0ll) * n + std::max(column - 1, 0ll));
        const auto last = static_cast<size_t>(std::min(row + 1, n - 1) * n + std::min(column + 1, n - 1));
        if (last >= terrain.Patches().size())
            continue;
        const Patch& low = *terrain.Patches()[first];
        const Patch& high = *terrain.Patches()[last];
        if (!(x0 <= high.x1 && low.x0 <= x1 && z0 <= high.z1 && low.z0 <= z1))
            continue;
        book.MarkStale(patch);
        // The bands of a tile being made that are drawn already show the ground as it was: the
        // tile is finished, as it is better than the one it replaces, and then made again.
        // Starting it over instead would never finish under a brush that paints every frame.
        if (construction && construction->patch == patch && construction->rowsDrawn > 0)
            construction->drawnBandsStale = true;
    }
}

void GroundCache::GiveUp(const char* why)
{
    LOG_ERROR("Ground cache off: " << why << "; every pixel blends the grounds.");
    usable = false;
    for (IDirect3DTexture9*& tile : tiles)
        SafeRelease(tile);
    if (construction)
        SafeRelease(construction->texture);
    construction.reset();
}
