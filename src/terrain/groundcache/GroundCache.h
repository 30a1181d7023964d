// The ground cache on the device: for each patch in view, a render-target texture holding its
// splatted ground, made by drawing the patch (and its neighbours, for the border) flat over the
// tile through Terrain.fx's GroundTileTech. The terrain then reads one tile texel per pixel
// instead of blending nine grounds. What to make and what to drop is GroundTileBook's decision;
// the look is the effect file's.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "terrain/groundcache/GroundTileBook.h"

class Camera;
class Terrain;

constexpr const char* kCachedTerrainTechnique = "CachedTerrainTech";
constexpr const char* kGroundTileTechnique = "GroundTileTech";

class GroundCache {
public:
    // Up to this much memory in tiles, and this many tile texels drawn a frame (a larger tile
    // is drawn a band of rows a frame).
    static constexpr size_t kMemoryBudget = 16u * 1024u * 1024u;
    static constexpr size_t kTexelsPerFrame = 64u * 1024u;
    static constexpr int kLargestTile = 1024;

    // Reads the terrain's patches, textures and effect; a terrain whose effect lacks the cache's
    // techniques leaves the cache unusable, with one warning in the log.
    explicit GroundCache(Terrain& terrain);
    ~GroundCache();
    GroundCache(const GroundCache&) = delete;
    GroundCache& operator=(const GroundCache&) = delete;

    bool Usable() const { return usable; }
    // Makes this frame's tiles for the visible patches (`drawOrder`: distance and patch index,
    // nearest first), with the terrain's textures already set on its effect. Call inside the
    // scene, outside any effect pass; the render target and viewport are left as they were.
    void Update(const Camera& camera, const std::vector<std::pair<float, size_t>>& drawOrder);

    // The patch's tile (null when it has none) and how map coordinates reach into it.
    IDirect3DTexture9* TileOf(size_t patch) const;
    D3DXVECTOR4 TileFromMap(size_t patch) const;
    // The tile size the patch would want seen from `camera` (power of two).
    int WantedSize(const Camera& camera, size_t patch) const;

    // Tiles that show any of grid points x0..x1 by z0..z1 (their border included) are made
    // again; until then they are drawn as they are.
    void MarkStale(int x0, int z0, int x1, int z1);
    const GroundTileBook& Book() const { return book; }
    long long TilesMade() const { return tilesMade; }
    // The last frame drew no tile and none is half made: the view has every tile it wants.
    bool Settled() const { return settled; }

private:
    // A tile being drawn, a band of rows at a time.
    struct Building {
        size_t patch = 0;
        int size = 0;
        IDirect3DTexture9* texture = nullptr;  // owned
        int rowsDrawn = 0;
        bool drawnBandsStale = false;  // marked stale after some bands were drawn
    };
    // A texture for the request, smaller ones when the device cannot make it; none when the
    // device cannot draw into a texture at all (the cache is then off).
    std::optional<Building> StartBuilding(const TileRequest& request);
    // Draws as many rows as `texels` allow (a few at least) and takes them off; true when the
    // tile is whole, its mip levels filtered and in place.
    bool Build(Building& building, long long& texels);
    // Draws rows firstRow .. firstRow + rows of the patch's tile.
    void DrawTileContents(size_t patch, int size, int firstRow, int rows);
    TileLayout LayoutOf(size_t patch, int size) const;
    // Where a patch's map coordinates land in a tile of `size` texels made for `patch`.
    D3DXVECTOR4 TileTransform(size_t patch, int size) const;
    void GiveUp(const char* why);

    Terrain& terrain;
    IDirect3DDevice9* device;
    ID3DXEffect* effect;
    GroundTileBook book;
    std::vector<IDirect3DTexture9*> tiles;
    // Ground texels (full detail) to a grid cell along x and z.
    double groundTexelsPerCellX = 0.0;
    double groundTexelsPerCellZ = 0.0;
    int largestTile = kLargestTile;
    bool usable = false;
    bool loggedSmallerTiles = false;
    bool settled = false;
    long long tilesMade = 0;
    // The one tile built over several frames.
    std::optional<Building> construction;
};
