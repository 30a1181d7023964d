// The light map's ray casting over grid cells: setting the caster up and answering for each grid
// point. Every triangle test is the platform's, on the mesh's own vertices, so answers match a
// test of every face; only the choice of which faces to skip lives in the caster, and it skips
// only faces that cannot report a hit (see ShadowCaster.h).
#include "terrain/lightmap/ShadowCaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "terrain/lightmap/LightMapConstants.h"
#include "platform/gfx/Mesh.h"
#include "terrain/Patch.h"
#include "terrain/lightmap/Ray.h"
#include "terrain/lightmap/ShadowCasterMath.h"
#include "terrain/TerrainGrid.h"
#include "threads/ThreadPool.h"

using namespace shadow_caster;

namespace {

// Each caster reads this once, while its keepsBuffers is initialised, so a change affects casters
// built afterwards and not those already alive.
size_t maxCellsKept = kMaxCellsKept;

}  // namespace

void ShadowCaster::SetMaxCellsKeptForTesting(size_t cells)
{
    maxCellsKept = cells;
}

// Points and cells differ by one per axis: 5 by 3 points give 4 by 2 cells, and a size of zero or
// less gives no cells. The block counts round up so that a partly filled last block still counts.
// A zero direction component makes its reciprocal infinite.
ShadowCaster::ShadowCaster(const std::vector<Patch*>& patches, int gridWidth, int gridHeight,
                           const D3DXVECTOR3& dirToLight, ThreadPool& pool,
                           const std::function<void(float)>& progress)
    : width(std::max(gridWidth, 0)),
      height(std::max(gridHeight, 0)),
      cellsX(std::max(gridWidth - 1, 0)),
      cellsZ(std::max(gridHeight - 1, 0)),
      keepsBuffers(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ) <= maxCellsKept),
      blocksX((cellsX + kBlockSize - 1) / kBlockSize),
      blocksZ((cellsZ + kBlockSize - 1) / kBlockSize),
      direction(dirToLight),
      across{1.0 / double(dirToLight.x), 1.0 / double(dirToLight.y), 1.0 / double(dirToLight.z)},
      directionFinite(IsFinite(dirToLight)),
      directionZero(dirToLight.x == 0.0f && dirToLight.y == 0.0f && dirToLight.z == 0.0f),
      shadowScale(1.0),
      downScale(1.0),
      nearEnd(0.0)
{
    const auto report = [&progress](float done) {
        if (progress)
            progress(done);
    };
    report(0.0f);
    // Takes over whatever arrays the last caster on this thread left behind, with the key and
    // ground that may still fit. It has to come before the key comparison below.
    ExchangeBuffers(Spare());
    LockMeshes(patches);
    // The key stays empty for a grid over the limit or a mesh without a stamp. An empty key counts
    // as no match, so the set-up is then done afresh.
    const std::vector<unsigned long long> key = keepsBuffers ? MeshesKey(patches) : std::vector<unsigned long long>();
    const bool meshesAsBefore = !key.empty() && key == meshesKey;
    castsDownwardRays = !meshesAsBefore;
    if (!meshesAsBefore) {
        // The old key is dropped before the arrays it describes are overwritten, and the new one
        // is stored after the downward rays are cast, so a key does not stand beside ground that
        // belongs to other meshes.
        meshesKey.clear();
        MapPatchesToGridPoints(patches);
        grid.Build(views, width, height, pool);
    }
    report(0.2f);
    // Needs the grid's low and high corners, so it follows grid.Build, or the kept grid when the
    // meshes are as before.
    MeasureScales();
    BinTriangles(pool);
    report(0.5f);
    if (!meshesAsBefore) {
        CastDownwardRays(pool);
        meshesKey = key;
    }
    DoneWith(grid.patch);
    DoneWith(gridDown);
    DoneWith(patchUnder);
    GatherAheadTops();
    SquareTops();
    ListNearCells();
}

ShadowCaster::~ShadowCaster()
{
    // Must run on the thread that built the caster, or the arrays land in another thread's spare
    // set. A caster over the limit skips the swap and its arrays die with it; having emptied the
    // spare set at construction, it leaves the next caster to allocate anew.
    if (keepsBuffers)
        ExchangeBuffers(Spare());
}

ShadowCaster::Buffers& ShadowCaster::Spare()
{
    thread_local Buffers spare;
    return spare;
}

// A caster made while another lives on the same thread gets the empty set and allocates its own.
void ShadowCaster::ExchangeBuffers(Buffers& other)
{
    // The cast limits the swap to the Buffers base, so the caster's own members, such as its mesh
    // locks and patch list, stay where they are.
    std::swap(static_cast<Buffers&>(*this), other);
}

// The padding lets a lane group start at any entry: lanes past the end read zeros and are masked.
void Buffers::Entries::Resize(size_t count)
{
    // With four lanes, 10 entries get 14 slots, so a group loaded from entry 9 reads slots 9 to 12
    // and stays inside the column.
    const size_t padded = count + lanes::kCount;
    for (std::vector<float>& column : coordinate)
        column.assign(padded, 0.0f);
    patch.assign(padded, -1);
    downCorners.assign(padded, 0);
}

// Fills bounds, views and meshLocks in step with the patch list, so one index serves all of them.
// A null patch keeps its place with an empty view.
void ShadowCaster::LockMeshes(const std::vector<Patch*>& patches)
{
    patchList = patches;
    const size_t count = patches.size();
    bounds.resize(count);
    views.assign(count, {});
    meshLocks.clear();
    meshLocks.resize(count);
    for (size_t p = 0; p < count; ++p) {
        const Patch* patch = patches[p];
        if (!patch)
            continue;
        bounds[p] = patch->bounds;
        GridCells::MeshView& view = views[p];
        view.x0 = patch->x0, view.z0 = patch->z0, view.x1 = patch->x1, view.z1 = patch->z1;
        ID3DXMesh* mesh = patch->mesh;
        meshLocks[p] = MeshReadLock(mesh);
        // The block is already set at this point, but a view whose lock is not held keeps no
        // vertices, which later loops check before they read.
        if (!meshLocks[p].Held())
            continue;
        view.vertices = meshLocks[p].Vertices();
        view.indices = meshLocks[p].Indices();
        view.stride = mesh->GetNumBytesPerVertex();
        view.numVertices = mesh->GetNumVertices();
        view.numFaces = mesh->GetNumFaces();
        view.wideIndices = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    }
}

// Call it after LockMeshes, since it reads the views. A null patch adds one number and any other
// adds six. The light's direction is left out on purpose of reuse: downward rays do not depend on
// it, so a moved light alone can keep the ground.
std::vector<unsigned long long> ShadowCaster::MeshesKey(const std::vector<Patch*>& patches) const
{
    std::vector<unsigned long long> key = {static_cast<unsigned long long>(width), static_cast<unsigned long long>(height)};
    for (size_t p = 0; p < patches.size(); ++p) {
        const Patch* patch = patches[p];
        if (!patch) {
            key.push_back(0);
            continue;
        }
        const Mesh* mesh = patch->mesh ? AsMesh(patch->mesh) : nullptr;
        if (patch->mesh && !mesh)
            return {};
        // Going through unsigned int maps -1 to 4294967295 and keeps different block corners
        // different.
        const auto block = [](int v) { return static_cast<unsigned long long>(static_cast<unsigned int>(v)); };
        // Whether the mesh could be read is part of the key, because the same content yields
        // different ground when its lock was not held.
        key.insert(key.end(), {mesh ? mesh->ContentStamp() : 0, views[p].vertices ? 1ull : 0ull, block(patch->x0),
                               block(patch->z0), block(patch->x1), block(patch->z1)});
    }
    return key;
}

// The corners point into the locked vertex memory and are valid while the patch's MeshReadLock is
// held. Each vertex is taken to begin with its position.
bool ShadowCaster::CornersOf(const GridCells::MeshView& view, size_t face, Corners& corners) const
{
    // Three indices per face: face 2 uses slots 6, 7 and 8.
    const size_t slot = 3 * face;
    DWORD index[3];
    for (size_t k = 0; k < 3; ++k) {
        index[k] = view.wideIndices ? static_cast<const DWORD*>(view.indices)[slot + k]
                                    : static_cast<const WORD*>(view.indices)[slot + k];
        // The mesh's own ray test skips such faces too.
        if (index[k] >= view.numVertices)
            return false;
    }
    corners.p0 = reinterpret_cast<const D3DXVECTOR3*>(view.vertices + static_cast<size_t>(index[0]) * view.stride);
    corners.p1 = reinterpret_cast<const D3DXVECTOR3*>(view.vertices + static_cast<size_t>(index[1]) * view.stride);
    corners.p2 = reinterpret_cast<const D3DXVECTOR3*>(view.vertices + static_cast<size_t>(index[2]) * view.stride);
    return true;
}

void ShadowCaster::MapPatchesToGridPoints(const std::vector<Patch*>& patches)
{
    patchUnder.assign(static_cast<size_t>(width) * height, -1);
    for (size_t p = 0; p < patches.size(); ++p) {
        const Patch* patch = patches[p];
        if (!patch)
            continue;
        // The far column and row belong to the next patch; the first patch in list order wins.
        const int xBegin = std::max(patch->x0, 0), xEnd = std::min(patch->x1, width);
        // Clamping keeps a block that reaches off the grid from writing outside patchUnder. The
        // ends are exclusive: x0 = 0 and x1 = 16 claim columns 0 to 15. Points that no patch
        // claims keep -1.
        const int zBegin = std::max(patch->z0, 0), zEnd = std::min(patch->z1, height);
        for (int z = zBegin; z < zEnd; ++z) {
            for (int x = xBegin; x < xEnd; ++x) {
                int& owner = patchUnder[static_cast<size_t>(z) * width + x];
                if (owner < 0)
                    owner = static_cast<int>(p);
            }
        }
    }
}

// Bounds on coordinates and on ray-to-vertex distances, for the rounding estimates.
void ShadowCaster::MeasureScales()
{
    // The grid patches' box comes with their cells.
    Vec low = ToVec(grid.low), high = ToVec(grid.high);
    for (size_t patch = 0; patch < views.size(); ++patch) {
        const GridCells::MeshView& view = views[patch];
        if (grid.IsGridPatch(patch))
            continue;
        for (DWORD v = 0; view.vertices && v < view.numVertices; ++v) {
            const auto* p = reinterpret_cast<const D3DXVECTOR3*>(view.vertices + static_cast<size_t>(v) * view.stride);
            // One infinite or NaN coordinate would spoil the box and every estimate drawn from it.
            if (!IsFinite(*p))
                continue;
            low = {std::min(low.x, double(p->x)), std::min(low.y, double(p->y)), std::min(low.z, double(p->z))};
            high = {std::max(high.x, double(p->x)), std::max(high.y, double(p->y)), std::max(high.z, double(p->z))};
        }
    }
    shadowScale = 1.0;
    // A box whose low lies above its high holds no vertex, and the scale stays 1. For a box from
    // (0, 0, 0) to (3, 4, 12) the diagonal is 13 and the largest coordinate 12, giving 1 + 13 + 12
    // = 26.
    if (low.x <= high.x) {
        const Vec extent = Sub(high, low);
        const double largest = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                         std::fabs(high.y), std::fabs(high.z)});
        shadowScale += std::sqrt(Dot(extent, extent)) + largest;
    }
    // Downward rays start from a height of their own, which lengthens their distance to a vertex.
    downScale = shadowScale + kDownRayStartHeight;
}

// The plain patch-by-patch walk, without bins or cached probes. A distance of exactly zero counts
// as a hit.
bool ShadowCaster::BlockedByEveryPatch(const D3DXVECTOR3& origin) const
{
    const Ray ray(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    for (const Patch* patch : patchList) {
        if (patch && patch->mesh && ray.HitsBox(patch->bounds) && ray.IntersectMesh(patch->mesh) >= 0.0f)
            return true;
    }
    return false;
}

ShadowCaster::RayState ShadowCaster::NewRayState() const
{
    RayState rays;
    // Stamp 0 means no answer yet: IsBlocked raises rayStamp before casting, so the first ray
    // carries 1 and matches no slot.
    rays.probeStamp.assign(patchList.size(), 0);
    rays.probeAnswer.assign(patchList.size(), 0);
    return rays;
}

bool ShadowCaster::IsBlocked(const D3DXVECTOR3& origin, RayState& rays) const
{
    // The bounds of the walk need finite numbers; the literal walk over all patches does not.
    if (!directionFinite || !IsFinite(origin))
        return BlockedByEveryPatch(origin);
    // With a zero direction every triangle test has a zero determinant, which is a miss.
    if (directionZero)
        return false;
    // Raising the stamp discards the previous ray's probe answers without touching the arrays.
    // When the counter wraps to 0, old stamps could match new rays again, so they are cleared and
    // counting restarts at 1.
    if (++rays.rayStamp == 0) {
        std::fill(rays.probeStamp.begin(), rays.probeStamp.end(), 0u);
        rays.rayStamp = 1;
    }
    rays.rayOrigin = {lanes::Broadcast(origin.x), lanes::Broadcast(origin.y), lanes::Broadcast(origin.z)};
    // The triangles kept out of the bins are asked after the cell walk finds no hit.
    return WalkBlocks(origin, rays) || EveryRayTrianglesBlock(origin, rays);
}

float ShadowCaster::GroundDistance(int x, int z) const
{
    if (x < 0 || z < 0 || x >= width || z >= height)
        return -1.0f;
    const float distance = ground[static_cast<size_t>(z) * width + x];
    // NaN in the ground array marks a point without a hit; callers see -1 for it, as for a point
    // off the grid.
    return std::isnan(distance) ? -1.0f : distance;
}

// Turns the downward ray's distance into a height on the terrain and casts from there towards the
// light. A point with no ground under it stays lit.
bool ShadowCaster::IsShadowed(int x, int z, RayState& rays) const
{
    const float distance = GroundDistance(x, z);
    if (distance < 0.0f)
        return false;
    const D3DXVECTOR3 ground(GridToWorld(x, width), ShadowRayOriginHeight(distance), GridToWorld(z, height));
    return IsBlocked(ground, rays);
}

void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(int row)>& beforeRow, ThreadPool& pool)
{
    const std::atomic<bool> never{false};
    CastLightMapRays(patches, width, height, dirToLight, surface, pitch, {}, beforeRow, never, pool);
}

void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(float)>& setupProgress,
                      const std::function<void(int row)>& beforeRow, const std::atomic<bool>& stop, ThreadPool& pool,
                      const RowSpans* onlyColumns)
{
    const ShadowCaster caster(patches, width, height, dirToLight, pool, setupProgress);
    // The flag is first read here, after the whole set-up, so a stop raised during construction
    // takes effect once the caster is complete.
    if (stop.load())
        return;
    // A row at a time: the calling thread reports each row as soon as the rows before it are
    // done, and no two threads ever write the same texel.
    pool.ForEach(
        height,
        [&](int r) {
            // Relaxed order is enough, as the flag merely skips work and hands over no data. A row
            // already past this check is finished.
            if (stop.load(std::memory_order_relaxed))
                return;
            ColumnSpan columns{0, width};
            // A row beyond the end of the list gets a default span instead of an out-of-range
            // read.
            if (onlyColumns)
                columns = static_cast<size_t>(r) < onlyColumns->size() ? (*onlyColumns)[static_cast<size_t>(r)]
                                                                       : ColumnSpan{};
            if (columns.begin >= columns.end)
                return;
            // A state for each row keeps threads from sharing probe answers, and making it after
            // the span check spares skipped rows the allocation.
            ShadowCaster::RayState rays = caster.NewRayState();
            BYTE* row = surface + static_cast<size_t>(r) * pitch;
            // Spans may reach off the grid: -3 to 6 on a width of 4 casts columns 0 to 3.
            for (int c = std::max(columns.begin, 0); c < std::min(columns.end, width); ++c) {
                if (caster.IsShadowed(c, r, rays))
                    row[c] = kShadowedTexel;
            }
        },
        beforeRow);
}

void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(int row)>& beforeRow)
{
    CastLightMapRays(patches, width, height, dirToLight, surface, pitch, beforeRow, SharedThreadPool());
}
