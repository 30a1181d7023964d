// Casts the light map's rays without testing every triangle of every patch, yet with the very
// answers of doing so: each ray is tested, through the platform's triangle test (the single one
// or its four-lane form, which answers lane for lane as the single one does), against a superset
// of the triangles it could possibly hit.
//
// Why the superset is safe: a hit's ray crosses the triangle's plane within the triangle's error
// reach of it, and seen from above within a shorter reach for a steep triangle (see
// TriangleHitReach.h).
// - Shadow rays: each triangle is binned into the grid cells that lie within its reach seen from
//   above (less half the walk's slack) of its box, and each cell knows the highest point any of
//   its triangles can be hit at. A ray visits the cells it passes within the walk's slack of,
//   skips those it passes above, and tests their triangles, but for those of the terrain's own
//   grid cut that it provably passes more than their reach above or below. A triangle whose
//   reach is too long to bin, or reaches off the grid, is filed by where its rays can lie across
//   the light and tested by the rays that lie there and come near its box (see
//   EveryRayTriangles.cpp). A patch's triangles count only when the patch's box probe accepts
//   the ray, exactly as a patch-by-patch walk does (the probe accepts every ray that starts in
//   the box, so those are not asked).
// - Downward rays are vertical, so a triangle can only be hit by those of the grid points within
//   its own reach of it, seen from above: its corners and whatever other grid point its reach
//   takes in. Their verdict does not depend on the corners' heights, so a steep triangle's reach
//   is that of its outline seen from above (DownwardHitIgnoresHeight). Each triangle is tested
//   against those, on the patch under them only; a triangle whose reach is too large is tested by
//   every downward ray on its patch.
// Triangles of grid-cut patches (see GridCells.h) whose reaches are small, nearly all of them,
// are read from their cells' corner heights; every other triangle goes through the bins.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "camera/AABB.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/IntersectTriLanes.h"
#include "terrain/lightmap/ColumnSpan.h"
#include "terrain/lightmap/GridCells.h"
#include "terrain/lightmap/MeshReadLock.h"
#include "terrain/lightmap/ShadowCasterBuffers.h"

class Patch;
class ThreadPool;

// The arrays a caster lends from one light map to the next are its base, Buffers.
class ShadowCaster : private shadow_caster::Buffers {
public:
    // What one thread keeps from one shadow ray to the next: the answers of the box probe for
    // the ray being cast. Each thread casting rays needs its own; the caster itself is only
    // read once it is built, so any number of threads can cast through it at once.
    struct RayState {
        std::vector<unsigned> probeStamp;   // per patch: the ray its cached probe answer belongs to
        std::vector<char> probeAnswer;
        unsigned rayStamp = 0;
        lanes::Points rayOrigin;            // the shadow ray's origin in every lane
    };

    // Reads the patches' meshes and boxes once and casts every downward ray, sharing the work
    // out over `pool`; the meshes must not change while the caster is used. On rough terrain at
    // large sizes this takes seconds: `progress` hears how far it got (0 .. 1) between its steps.
    ShadowCaster(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                 ThreadPool& pool, const std::function<void(float)>& progress = {});
    ~ShadowCaster();
    ShadowCaster(const ShadowCaster&) = delete;
    // How many cells a caster may have and still keep its arrays for the next one; tests lower it
    // so that small maps are cast the way the largest are.
    static void SetMaxCellsKeptForTesting(size_t cells);
    ShadowCaster& operator=(const ShadowCaster&) = delete;

    // Nearest hit of the downward ray at grid point (x, z) on the patch under that point, or -1
    // when no patch lies under it or the ray misses.
    float GroundDistance(int x, int z) const;
    RayState NewRayState() const;
    // Whether a ray from `origin` towards the light meets any patch.
    bool IsBlocked(const D3DXVECTOR3& origin, RayState& rays) const;
    bool IsShadowed(int x, int z, RayState& rays) const;

private:
    struct RayPath;
    // A triangle too hard to bin, with its reach for the shadow rays and a box it cannot be hit
    // outside of: its corners' box grown by its reach, or everything when that is not finite.
    struct PatchTriangle {
        Corners corners;
        int patch;
        double reach;
        double low[3], high[3];
    };
    // Where a ray that can be reported to hit an every-ray triangle lies across the light: a
    // quadrilateral of places (see EveryRayTriangles.cpp), to be taken `spare` wider all round.
    struct Sliver {
        double x[4], y[4];
        double spare;
    };
    // A downward ray that a triangle must be tested against outside the four-lane corner passes.
    struct DownPair {
        Corners corners;
        int gridPoint;
    };
    // A cell near a ray from grid point (0, 0): its offset and the part of the ray's parameter
    // range where the ray passes within the walk's slack of it.
    struct NearCell {
        int di, dj;
        int offset;    // di + dj * framedStride
        double t0, t1;
        double rise;   // how far a rising ray has climbed at t0
    };
    // Runs of consecutive near cells that fit in a square of kChunkBox cells, so a ray can pass
    // over a whole run at once: its first cell, where the square's corner lies (an offset like
    // NearCell's), and the first cell's t0 and rise.
    struct NearChunk {
        size_t begin, end;
        int offset;
        double t0, rise;
    };

    static Buffers& Spare();
    // Swaps every reusable array with `other`'s.
    void ExchangeBuffers(Buffers& other);
    // Frees an array the rest of the cast no longer reads, unless the caster keeps its arrays.
    template <typename T>
    void DoneWith(std::vector<T>& array)
    {
        if (!keepsBuffers)
            std::vector<T>().swap(array);
    }
    void LockMeshes(const std::vector<Patch*>& patches);
    // The grid's size and, per patch, its block and its mesh's content stamp; empty when some
    // mesh has no stamp, which means the set-up is never kept.
    std::vector<unsigned long long> MeshesKey(const std::vector<Patch*>& patches) const;
    // False for a face that names a vertex the mesh does not have.
    bool CornersOf(const GridCells::MeshView& view, size_t face, Corners& corners) const;
    void MapPatchesToGridPoints(const std::vector<Patch*>& patches);
    void MeasureScales();
    void BinTriangles(ThreadPool& pool);
    void SortGridFaces(ThreadPool& pool);
    // A grid face that goes to the bins: face 0 or 1 of a cell.
    struct BinnedFace {
        size_t cell;
        int face;
    };
    // The per-face numbers of SortGridFaces for cell rows [rowBegin, rowEnd), and the tops of
    // their cells from the faces the walk reads from the cells.
    void MeasureGridFaces(int rowBegin, int rowEnd);
    // Settles the faces of cell rows [rowBegin, rowEnd) that the walk reads from the cells, and
    // lists the others, in cell order, for the bins.
    void SettleGridFaces(int rowBegin, int rowEnd, std::vector<BinnedFace>& binned);
    void BinTriangle(int patch, const Corners& t);
    void FillBins();
    void FileEveryRayTriangles();
    // False for a triangle whose rays cannot be placed across the light: every ray asks it.
    bool SliverOf(const PatchTriangle& triangle, Sliver& sliver) const;
    // Calls visit(cell) for every cell of the across grid that holds a place of the sliver.
    template <typename Visit>
    void EachAcrossCell(const Sliver& sliver, Visit&& visit) const;
    // The across grid's column (axis 0) or row (axis 1) that holds a place across the light.
    int AcrossCell(double place, int axis) const;
    bool EveryRayTriangleBlocks(const PatchTriangle& triangle, const D3DXVECTOR3& origin, RayState& rays) const;
    bool EveryRayTrianglesBlock(const D3DXVECTOR3& origin, RayState& rays) const;
    // A point's two coordinates across the light: equal for all points of one shadow ray's line.
    void AcrossLight(const double point[3], double across2[2]) const;
    // Whether a corner stands exactly on grid point (gx, gz), the origin of that point's downward ray.
    bool GridPointAt(const D3DXVECTOR3& corner, int& gx, int& gz) const;
    // Adds the downward rays a triangle must be tested against: the corners' ones to the returned
    // mask when `inCornerPass`, every other one to downPairs.
    std::uint8_t ListDownwardRays(int patch, const Corners& t, double reach, bool inCornerPass);
    void CastDownwardRays(ThreadPool& pool);
    // The grid faces' downward rays of grid rows [rowBegin, rowEnd): the cells above and below
    // those rows are read, only those rows' ground is written.
    void CastGridDownwardRays(int rowBegin, int rowEnd);
    void CastBinnedDownwardRays();
    void LowerGround(int gridPoint, float distance);
    bool BoxAccepts(int patch, const D3DXVECTOR3& origin, RayState& rays) const;
    // The faces of grid cell (i, j) that the ray may come near while t runs from t0 to t1 (bit k
    // for face k): a ray that stays further above or below a face's plane than the face's margin
    // cannot be reported to hit it. The height above the plane changes linearly, so its ends bound it.
    unsigned NearGridFaces(int i, int j, double t0, double t1, const D3DXVECTOR3& origin) const;
    bool GridFacesBlock(int i, int j, unsigned faces, const D3DXVECTOR3& origin, RayState& rays) const;
    // Four binned triangles from `first` on, straight from the columns.
    lanes::Triangles EntryLanes(size_t first) const
    {
        const auto column = [&](size_t c) { return lanes::Load(&entries.coordinate[c][first]); };
        return {column(0), column(1), column(2), column(3), column(4), column(5), column(6), column(7), column(8)};
    }
    bool HasBinned(int cell) const { return cellStart[static_cast<size_t>(cell)] != cellStart[static_cast<size_t>(cell) + 1]; }
    bool CellBlocks(int cell, const D3DXVECTOR3& origin, RayState& rays) const;
    void GatherAheadTops();
    void ListNearCells();
    void SquareTops();
    size_t FramedCell(int i, int j) const;
    bool WalkBlocks(const D3DXVECTOR3& origin, RayState& rays) const;
    bool BlockedByEveryPatch(const D3DXVECTOR3& origin) const;

    int width;
    int height;
    int cellsX;
    int cellsZ;
    bool keepsBuffers;
    // False when the downward rays' ground is kept from the last cast (see meshesKey).
    bool castsDownwardRays = true;
    int blocksX;
    int blocksZ;
    D3DXVECTOR3 direction;
    double across[3];                     // reciprocals of the direction's components
    double acrossAxes[2][3];              // two unit directions square to the light and to each other
    bool directionFinite;
    bool directionZero;
    double shadowScale;                   // bound on coordinates and ray-to-vertex distances
    double downScale;                     // the same for the downward rays
    std::vector<Patch*> patchList;        // not owned
    std::vector<AABB> bounds;             // per patch
    std::vector<GridCells::MeshView> views;   // per patch
    // Per patch; they unlock the meshes however the caster goes, even when its constructor throws.
    std::vector<MeshReadLock> meshLocks;
    std::vector<std::vector<Corners>> alwaysDown;    // per patch: tested by every downward ray on it
    std::vector<DownPair> downPairs;
    std::vector<PatchTriangle> alwaysShadow;    // not binned: filed across the light
    // The every-ray triangles filed by where their rays lie across the light: cell (i, j) of a
    // grid over the places lists every triangle whose sliver touches it. Triangles without a
    // sliver are asked by every ray, and so is every triangle by a ray from further out than
    // originBound on some axis.
    struct AcrossGrid {
        double low[2] = {0.0, 0.0};
        double perCell[2] = {0.0, 0.0};   // cells per unit across
        int side = 1;
        std::vector<int> cellStart;       // cell c's triangles: triangles[cellStart[c] .. cellStart[c + 1])
        std::vector<int> triangles;
        std::vector<int> unbounded;
        double originBound = 0.0;
    };
    AcrossGrid acrossGrid;
    std::vector<NearCell> nearCells;      // nearest first
    std::vector<NearChunk> nearChunks;
    int framedStride = 0;
    double nearEnd;                       // how far along the ray nearCells reach
    std::vector<float> nearTop;           // per block: the highest cell top a ray from it can list
};

// The ray pass of the light map: on a surface already set to lit, writes the shadowed value for
// every shadowed grid point, rows shared out over `pool`; each row is written by one thread
// only, so the texels are the same for any number of threads. beforeRow(r) runs on the calling
// thread, for r = 0, 1, ... in turn, once every row before r is done.
void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(int row)>& beforeRow, ThreadPool& pool);
// The same, leaving lit every row not yet started once `stop` is set (by beforeRow, for one), so
// a build the user abandons ends within a row's time; `setupProgress` hears the caster's set-up
// (0 .. 1) before the first row, and no row is cast when `stop` is set by then. With `onlyColumns`
// only those columns of each row are cast, the rest of the surface left as it is.
void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(float)>& setupProgress,
                      const std::function<void(int row)>& beforeRow, const std::atomic<bool>& stop, ThreadPool& pool,
                      const RowSpans* onlyColumns = nullptr);
// The same on the process's shared pool.
void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(int row)>& beforeRow);
