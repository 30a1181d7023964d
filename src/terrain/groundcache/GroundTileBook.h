// The ground cache's bookkeeping, without a device: which patch has a tile of which size, which
// tiles to make this frame within a budget of texels, and which to let go to stay within a
// memory budget (least recently seen first). The device part (GroundCache) carries out what
// this decides; what a tile holds is Terrain.fx's business.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "terrain/groundcache/TileLayout.h"

// A patch's first tile is at most this size (on the first frame, half the size it wants), and
// each tile after it at most twice the size of the one before: a patch coming into view is
// drawn from a tile at once, and sharpens a mip level at a time rather than jumping by several.
constexpr int kFirstTileSize = 64;
// Bytes of a tile with its whole mip chain, four bytes a texel.
size_t TileBytes(int size);

// Texels across a patch `patchWidth` world units wide, seen from `distance` (its nearest point)
// with `pixelsPerUnit` pixels to a unit at distance 1, that keep a tile texel no larger on screen
// than a pixel, and no finer than the ground textures themselves (`fullDetailTexels`).
double TexelsNeeded(double patchWidth, double distance, double pixelsPerUnit, double fullDetailTexels);

struct TileRequest {
    size_t patch;
    int wantedSize;
};

class GroundTileBook {
public:
    GroundTileBook(size_t patchCount, size_t memoryBudget, size_t texelsPerFrame);

    struct Plan {
        std::vector<size_t> release;  // let these tiles go first
        std::vector<TileRequest> make;  // then make these, in this order
        bool abandonConstruction = false;  // the tile under construction is no longer wanted
    };
    // `visible`: this frame's visible patches, nearest first, with the size each wants. Sizes
    // are lowered, farthest first, until the visible tiles fit the memory budget; tiles never
    // seen for longest are released to make room. The tile under construction comes first,
    // then patches without a tile (all of them: a first tile is small) or with a stale one,
    // then the nearest; at least one more tile is planned when any is wanted, and further ones
    // while the frame's texels last.
    // A planned size steps up from the patch's tile by one size at a time (kFirstTileSize).
    Plan PlanFrame(const std::vector<TileRequest>& visible);
    // What the device did with the plan. A tile too large to make in one frame is built over
    // several: Constructing names it (its texels are the device's to spread), Made ends it.
    void Made(size_t patch, int size);
    void Released(size_t patch);
    void Constructing(const TileRequest& request);

    // 0 when the patch has no tile.
    int ReadySize(size_t patch) const;
    // The tile no longer shows what it should and is made again, first among equals, but is
    // drawn until then.
    void MarkStale(size_t patch);
    size_t BytesInUse() const { return bytesInUse; }
    size_t MemoryBudget() const { return memoryBudget; }

private:
    struct Entry {
        int size = 0;
        bool stale = false;
        unsigned long long lastSeen = 0;
    };
    // The size to make next for a patch that wants `wantedSize`; 0 when its tile will do.
    int NextSize(const Entry& entry, int wantedSize, bool overBudget) const;
    // How much more memory the patch's tiles take once the requested one replaces its tile.
    size_t Growth(const TileRequest& request) const;
    // Releases tiles not seen this frame, longest unseen first, until `bytes` more fit.
    bool MakeRoom(size_t bytes, Plan& plan);

    std::vector<Entry> entries;
    std::optional<TileRequest> construction;
    size_t memoryBudget;
    size_t texelsPerFrame;
    size_t bytesInUse = 0;
    unsigned long long frame = 0;
};
