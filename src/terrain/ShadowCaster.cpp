// The light map's ray casting over triangles binned by grid cell. The triangle test itself is
// always the platform's D3DXIntersectTri on the mesh's own vertices, so answers match a test of
// every face; only the choice of which faces to skip lives here, and it skips only faces that
// cannot report a hit (see ShadowCaster.h).
#include "terrain/ShadowCaster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "terrain/LightMapConstants.h"
#include "terrain/Patch.h"
#include "terrain/Ray.h"
#include "terrain/TerrainGrid.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Rays visit the cells they pass within this many grid steps of.
constexpr double kWalkSlack = 1.0 / 16.0;
// Triangles are binned into the cells within their error reach less this, so half the walk's
// slack is left over for the walk's own rounding.
constexpr double kBinSlack = kWalkSlack / 2.0;
// A triangle whose error reach exceeds this is not binned but tested by every ray.
constexpr double kMaxBinReach = 4.0;
// Downward rays look at the cells within this of their grid point; triangles that reach further
// for the downward ray are tested by every downward ray on their patch.
constexpr double kDownWindow = 0.5;
constexpr double kMaxDownReach = 0.25;
// Cells per side of the blocks that let a ray skip the ground far below it.
constexpr int kBlockSize = 8;
// Rays from grid points first go through a list of the cells near them, this many grid steps
// long along the ray's dominant horizontal axis: near its start a ray is seldom above the
// ground's blocks, and a list costs less than walking them.
constexpr double kNearSteps = 16.0;
// Bins keep cell indices in 16 bits; wider grids go without them.
constexpr int kMaxCells = 65535;

// Single-precision rounding in the triangle test moves a reported hit away from the triangle by
// at most about 8 * FLT_EPSILON * scale * |e1| |e2| |d| / |det|, where scale bounds the
// coordinates and the ray-to-vertex distances and det = e1 . (d x e2): the inputs carry errors of
// a few FLT_EPSILON * scale, and the division by det magnifies them as the ray turns parallel to
// the triangle's plane. Four times that is the reach used here.
constexpr double kErrorFactor = 32.0;

struct Vec {
    double x, y, z;
};

Vec ToVec(const D3DXVECTOR3& v)
{
    return {v.x, v.y, v.z};
}
Vec Sub(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// How far from the triangle a hit reported for a ray along `direction` may lie; infinite for a
// ray parallel to the triangle's plane or a degenerate triangle.
double ErrorReach(const Vec& e1, const Vec& e2, const Vec& direction, double scale)
{
    const double det = std::fabs(Dot(e1, Cross(direction, e2)));
    const double lengths = std::sqrt(Dot(e1, e1) * Dot(e2, e2) * Dot(direction, direction));
    if (!(det > 0.0) || !(lengths > 0.0))
        return kInfinity;
    return kErrorFactor * FLT_EPSILON * scale * lengths / det;
}

// floor(value) clamped to [low, high]; NaN gives low.
int ClampedFloor(double value, int low, int high)
{
    if (!(value >= low))
        return low;
    if (value >= high)
        return high;
    return static_cast<int>(std::floor(value));
}

// The part of the ray's parameter range where it is within kWalkSlack of [k * size, (k + 1) *
// size] along one axis, given the reciprocal of the ray's direction on that axis; false when it
// never is.
bool SlabSpan(double origin, double direction, double reciprocal, int k, double size, double& t0, double& t1)
{
    const double low = k * size - kWalkSlack;
    const double high = (k + 1) * size + kWalkSlack;
    if (direction == 0.0) {
        t0 = -kInfinity;
        t1 = kInfinity;
        return origin >= low && origin <= high;
    }
    const double a = (low - origin) * reciprocal;
    const double b = (high - origin) * reciprocal;
    t0 = std::min(a, b);
    t1 = std::max(a, b);
    return true;
}

}  // namespace

// A ray in grid coordinates (x and z in grid steps from the grid's first point).
struct ShadowCaster::RayPath {
    double ox, oy, oz, dx, dy, dz;

    double LowestY(double t0, double t1) const { return dy > 0.0 ? oy + dy * t0 : (dy < 0.0 ? oy + dy * t1 : oy); }

    // Calls visit(i, j, t0, t1) for each square of `size` grid steps, (i, j) within the given
    // index ranges, that the ray comes within kWalkSlack of while t lies in [tBegin, tEnd]; t0
    // and t1 bound the part of that range where it does. Columns along the ray's dominant
    // horizontal axis come nearest first. Stops and returns true as soon as visit does.
    template <typename Visit>
    bool Walk(double size, int iMin, int iMax, int jMin, int jMax, double tBegin, double tEnd, Visit&& visit) const
    {
        if (iMin > iMax || jMin > jMax || !(tBegin <= tEnd))
            return false;
        const bool alongX = std::fabs(dx) >= std::fabs(dz);
        const double ou = alongX ? ox : oz, du = alongX ? dx : dz;
        const double ow = alongX ? oz : ox, dw = alongX ? dz : dx;
        const double ru = 1.0 / du, rw = dw != 0.0 ? 1.0 / dw : 0.0;
        // Sizes are powers of two, so multiplying by the reciprocal rounds as dividing would.
        const double perSize = 1.0 / size;
        const int kMin = alongX ? iMin : jMin, kMax = alongX ? iMax : jMax;
        const int mMin = alongX ? jMin : iMin, mMax = alongX ? jMax : iMax;
        const double uA = ou + du * tBegin, uB = ou + du * tEnd;
        const int kLow = ClampedFloor((std::min(uA, uB) - kWalkSlack) * perSize, kMin, kMax);
        const int kHigh = ClampedFloor((std::max(uA, uB) + kWalkSlack) * perSize, kMin, kMax);
        const int step = du >= 0.0 ? 1 : -1;
        const int kEnd = (du >= 0.0 ? kHigh : kLow) + step;
        for (int k = du >= 0.0 ? kLow : kHigh; k != kEnd; k += step) {
            double c0 = 0.0, c1 = 0.0;
            if (!SlabSpan(ou, du, ru, k, size, c0, c1))
                continue;
            c0 = std::max(c0, tBegin);
            c1 = std::min(c1, tEnd);
            if (c0 > c1)
                continue;
            const double wA = ow + dw * c0, wB = ow + dw * c1;
            const int mLow = ClampedFloor((std::min(wA, wB) - kWalkSlack) * perSize, mMin, mMax);
            const int mHigh = ClampedFloor((std::max(wA, wB) + kWalkSlack) * perSize, mMin, mMax);
            for (int m = mLow; m <= mHigh; ++m) {
                double r0 = 0.0, r1 = 0.0;
                if (!SlabSpan(ow, dw, rw, m, size, r0, r1))
                    continue;
                r0 = std::max(r0, c0);
                r1 = std::min(r1, c1);
                if (r0 > r1)
                    continue;
                if (alongX ? visit(k, m, r0, r1) : visit(m, k, r0, r1))
                    return true;
            }
        }
        return false;
    }
};

ShadowCaster::ShadowCaster(const std::vector<Patch*>& patches, int gridWidth, int gridHeight,
                           const D3DXVECTOR3& dirToLight)
    : width(std::max(gridWidth, 0)),
      height(std::max(gridHeight, 0)),
      cellsX(std::max(gridWidth - 1, 0)),
      cellsZ(std::max(gridHeight - 1, 0)),
      blocksX((cellsX + kBlockSize - 1) / kBlockSize),
      blocksZ((cellsZ + kBlockSize - 1) / kBlockSize),
      direction(dirToLight),
      nearEnd(0.0),
      rayStamp(0)
{
    ExchangeBuffers(Spare());
    LockMeshes(patches);
    BinTriangles();
    MapPatchesToGridPoints(patches);
    GatherAheadTops();
    ListNearCells();
    probeStamp.assign(patches.size(), 0);
    probeAnswer.assign(patches.size(), 0);
}

ShadowCaster::~ShadowCaster()
{
    ExchangeBuffers(Spare());
    for (const MeshView& view : views) {
        if (view.vertices) {
            view.mesh->UnlockIndexBuffer();
            view.mesh->UnlockVertexBuffer();
        }
    }
}

ShadowCaster::Buffers& ShadowCaster::Spare()
{
    thread_local Buffers spare;
    return spare;
}

// A caster made while another lives on the same thread gets the empty set and allocates its own.
void ShadowCaster::ExchangeBuffers(Buffers& other)
{
    trianglePatch.swap(other.trianglePatch);
    patchUnder.swap(other.patchUnder);
    cellStart.swap(other.cellStart);
    cellTriangles.swap(other.cellTriangles);
    cellFill.swap(other.cellFill);
    cellTop.swap(other.cellTop);
    blockTop.swap(other.blockTop);
    aheadTop.swap(other.aheadTop);
    placements.swap(other.placements);
    corners.swap(other.corners);
}

void ShadowCaster::LockMeshes(const std::vector<Patch*>& patches)
{
    trianglePatch.clear();
    const size_t count = patches.size();
    bounds.resize(count);
    views.assign(count, {});
    size_t faces = 0;
    for (size_t p = 0; p < count; ++p) {
        if (!patches[p])
            continue;
        bounds[p] = patches[p]->bounds;
        MeshView& view = views[p];
        view.mesh = patches[p]->mesh;
        view.firstTriangle = static_cast<int>(faces);
        if (!view.mesh)
            continue;
        void* vertexData = nullptr;
        if (FAILED(view.mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)) || !vertexData)
            continue;
        void* indexData = nullptr;
        if (FAILED(view.mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)) || !indexData) {
            view.mesh->UnlockVertexBuffer();
            continue;
        }
        view.vertices = static_cast<const BYTE*>(vertexData);
        view.indices = indexData;
        view.stride = view.mesh->GetNumBytesPerVertex();
        view.numVertices = view.mesh->GetNumVertices();
        view.wideIndices = (view.mesh->GetOptions() & D3DXMESH_32BIT) != 0;
        faces += view.mesh->GetNumFaces();
        trianglePatch.resize(faces, static_cast<int>(p));
    }
}

bool ShadowCaster::CornersOf(int triangle, Corners& corners) const
{
    const MeshView& view = views[static_cast<size_t>(trianglePatch[static_cast<size_t>(triangle)])];
    const size_t slot = 3 * static_cast<size_t>(triangle - view.firstTriangle);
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

void ShadowCaster::BinTriangles()
{
    const size_t patchCount = views.size();
    alwaysDown.assign(patchCount, {});
    alwaysShadow.clear();

    // Bounds on coordinates and on ray-to-vertex distances, for the rounding estimate.
    Vec low{kInfinity, kInfinity, kInfinity};
    Vec high{-kInfinity, -kInfinity, -kInfinity};
    for (const MeshView& view : views) {
        for (DWORD v = 0; view.vertices && v < view.numVertices; ++v) {
            const auto* p = reinterpret_cast<const D3DXVECTOR3*>(view.vertices + static_cast<size_t>(v) * view.stride);
            if (!IsFinite(*p))
                continue;
            low = {std::min(low.x, double(p->x)), std::min(low.y, double(p->y)), std::min(low.z, double(p->z))};
            high = {std::max(high.x, double(p->x)), std::max(high.y, double(p->y)), std::max(high.z, double(p->z))};
        }
    }
    double shadowScale = 1.0;
    if (low.x <= high.x) {
        const Vec extent = Sub(high, low);
        const double largest = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                         std::fabs(high.y), std::fabs(high.z)});
        shadowScale += std::sqrt(Dot(extent, extent)) + largest;
    }
    const double downScale = shadowScale + kDownRayStartHeight;
    const Vec down{0.0, -1.0, 0.0};
    const Vec toLight = ToVec(direction);
    const double halfWidth = width * 0.5;
    const double halfHeight = height * 0.5;

    placements.clear();
    placements.reserve(trianglePatch.size());
    std::vector<int>& cellCounts = cellFill;
    cellCounts.assign(static_cast<size_t>(cellsX) * cellsZ, 0);
    // The rays read corners from here rather than through the index buffers: one load, no checks.
    corners.resize(trianglePatch.size());
    for (size_t index = 0; index < trianglePatch.size(); ++index) {
        Corners t{};
        const bool valid = CornersOf(static_cast<int>(index), t);
        corners[index] = valid ? t : Corners{nullptr, nullptr, nullptr};
        if (!valid)
            continue;
        const int patch = trianglePatch[index];
        const Vec p0 = ToVec(*t.p0), p1 = ToVec(*t.p1), p2 = ToVec(*t.p2);
        const Vec e1 = Sub(p1, p0), e2 = Sub(p2, p0);
        const bool finite = IsFinite(*t.p0) && IsFinite(*t.p1) && IsFinite(*t.p2);
        const double downReach = finite ? ErrorReach(e1, e2, down, downScale) : kInfinity;
        const double shadowReach = finite ? ErrorReach(e1, e2, toLight, shadowScale) : kInfinity;
        if (!(downReach <= kMaxDownReach))
            alwaysDown[static_cast<size_t>(patch)].push_back(static_cast<int>(index));

        const double grow = std::max(0.0, shadowReach - kBinSlack);
        const double minX = std::min({p0.x, p1.x, p2.x}) + halfWidth - grow;
        const double maxX = std::max({p0.x, p1.x, p2.x}) + halfWidth + grow;
        const double minZ = std::min({p0.z, p1.z, p2.z}) + halfHeight - grow;
        const double maxZ = std::max({p0.z, p1.z, p2.z}) + halfHeight + grow;
        // Off the grid the walk never looks, and a reach this long would fill too many cells:
        // such a triangle is tried by every ray.
        const bool binnable = shadowReach <= kMaxBinReach && cellsX > 0 && cellsZ > 0 && cellsX <= kMaxCells &&
                              cellsZ <= kMaxCells && minX >= 0.0 &&
                              maxX <= cellsX && minZ >= 0.0 && maxZ <= cellsZ;
        if (!binnable) {
            alwaysShadow.push_back(static_cast<int>(index));
            // The downward search reads the bins too.
            if (downReach <= kMaxDownReach)
                alwaysDown[static_cast<size_t>(patch)].push_back(static_cast<int>(index));
            continue;
        }
        const int i0 = ClampedFloor(minX, 0, cellsX - 1);
        const int i1 = std::max(i0, ClampedFloor(std::ceil(maxX) - 1.0, 0, cellsX - 1));
        const int j0 = ClampedFloor(minZ, 0, cellsZ - 1);
        const int j1 = std::max(j0, ClampedFloor(std::ceil(maxZ) - 1.0, 0, cellsZ - 1));
        const Placement placement{static_cast<int>(index), static_cast<std::uint16_t>(i0), static_cast<std::uint16_t>(i1),
                                  static_cast<std::uint16_t>(j0), static_cast<std::uint16_t>(j1),
                                  static_cast<float>(std::max({p0.y, p1.y, p2.y}) + shadowReach)};
        for (int j = placement.j0; j <= placement.j1; ++j)
            for (int i = placement.i0; i <= placement.i1; ++i)
                ++cellCounts[static_cast<size_t>(j) * cellsX + i];
        placements.push_back(placement);
    }

    const size_t cells = cellCounts.size();
    cellStart.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c)
        cellStart[c + 1] = cellStart[c] + cellCounts[c];
    cellTriangles.resize(static_cast<size_t>(cellStart[cells]));
    cellTop.assign(cells, -std::numeric_limits<float>::infinity());
    std::vector<int>& next = cellFill;
    std::copy(cellStart.begin(), cellStart.end() - 1, next.begin());
    for (const Placement& placement : placements) {
        for (int j = placement.j0; j <= placement.j1; ++j) {
            for (int i = placement.i0; i <= placement.i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * cellsX + i;
                cellTriangles[static_cast<size_t>(next[cell]++)] = placement.triangle;
                cellTop[cell] = std::max(cellTop[cell], placement.top);
            }
        }
    }

    blockTop.assign(static_cast<size_t>(blocksX) * blocksZ, -std::numeric_limits<float>::infinity());
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            float& block = blockTop[static_cast<size_t>(j / kBlockSize) * blocksX + i / kBlockSize];
            block = std::max(block, cellTop[static_cast<size_t>(j) * cellsX + i]);
        }
    }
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

float ShadowCaster::GroundDistance(int x, int z) const
{
    if (x < 0 || z < 0 || x >= width || z >= height)
        return -1.0f;
    const int p = patchUnder[static_cast<size_t>(z) * width + x];
    if (p < 0 || !views[static_cast<size_t>(p)].mesh)
        return -1.0f;
    const D3DXVECTOR3 origin(GridToWorld(x, width), kDownRayStartHeight, GridToWorld(z, height));
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    bool found = false;
    float nearest = 0.0f;
    auto consider = [&](int index) {
        float distance = 0.0f;
        const Corners& t = corners[static_cast<size_t>(index)];
        if (t.p0 && D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &down, nullptr, nullptr, &distance) &&
            (!found || distance < nearest)) {
            nearest = distance;
            found = true;
        }
    };
    if (cellsX > 0 && cellsZ > 0) {
        const double gridX = double(origin.x) + width * 0.5;
        const double gridZ = double(origin.z) + height * 0.5;
        const int i0 = ClampedFloor(gridX - kDownWindow, 0, cellsX - 1);
        const int i1 = ClampedFloor(gridX + kDownWindow, 0, cellsX - 1);
        const int j0 = ClampedFloor(gridZ - kDownWindow, 0, cellsZ - 1);
        const int j1 = ClampedFloor(gridZ + kDownWindow, 0, cellsZ - 1);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * cellsX + i;
                for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
                    const int index = cellTriangles[static_cast<size_t>(k)];
                    if (trianglePatch[static_cast<size_t>(index)] == p)
                        consider(index);
                }
            }
        }
    }
    for (int index : alwaysDown[static_cast<size_t>(p)])
        consider(index);
    return found ? nearest : -1.0f;
}

bool ShadowCaster::BoxAccepts(int patch, const D3DXVECTOR3& origin)
{
    const size_t p = static_cast<size_t>(patch);
    if (probeStamp[p] != rayStamp) {
        probeStamp[p] = rayStamp;
        probeAnswer[p] = D3DXBoxBoundProbe(&bounds[p].min, &bounds[p].max, &origin, &direction) != FALSE;
    }
    return probeAnswer[p] != 0;
}

bool ShadowCaster::TriangleBlocks(int index, const D3DXVECTOR3& origin)
{
    const Corners& t = corners[static_cast<size_t>(index)];
    return BoxAccepts(trianglePatch[static_cast<size_t>(index)], origin) && t.p0 &&
           D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &direction, nullptr, nullptr, nullptr);
}

bool ShadowCaster::CellBlocks(int cell, const D3DXVECTOR3& origin)
{
    for (int k = cellStart[static_cast<size_t>(cell)]; k < cellStart[static_cast<size_t>(cell) + 1]; ++k) {
        if (TriangleBlocks(cellTriangles[static_cast<size_t>(k)], origin))
            return true;
    }
    return false;
}

// A ray never comes back: from its first cell on it only reaches cells no further back along x or
// z, against the direction, than that one.
void ShadowCaster::GatherAheadTops()
{
    aheadTop.assign(cellTop.size(), -std::numeric_limits<float>::infinity());
    const int stepX = direction.x >= 0.0f ? 1 : -1, stepZ = direction.z >= 0.0f ? 1 : -1;
    for (int n = 0; n < cellsZ; ++n) {
        const int j = stepZ > 0 ? cellsZ - 1 - n : n;
        for (int m = 0; m < cellsX; ++m) {
            const int i = stepX > 0 ? cellsX - 1 - m : m;
            const size_t cell = static_cast<size_t>(j) * cellsX + i;
            float highest = cellTop[cell];
            if (m > 0)
                highest = std::max(highest, aheadTop[cell + stepX]);
            if (n > 0)
                highest = std::max(highest, aheadTop[static_cast<size_t>(j + stepZ) * cellsX + i]);
            aheadTop[cell] = highest;
        }
    }
}

// Every grid-point ray passes its cells as the ray from (0, 0) does, moved by whole steps: grid
// coordinates and the slab bounds are small multiples of 1/16, so the walk's sums come out the
// same wherever the ray starts, or within rounding far below the half of its slack left for it.
// Sorted by where the ray comes near, so a ray ending early stops at the first cell past its end.
void ShadowCaster::ListNearCells()
{
    nearCells.clear();
    nearEnd = 0.0;
    if (!IsFinite(direction) || (direction.x == 0.0f && direction.z == 0.0f))
        return;
    const RayPath ray{0.0, 0.0, 0.0, direction.x, direction.y, direction.z};
    const double along = std::max(std::fabs(ray.dx), std::fabs(ray.dz));
    nearEnd = kNearSteps / along;
    const int reach = static_cast<int>(kNearSteps) + 1;
    ray.Walk(1.0, -reach, reach, -reach, reach, 0.0, nearEnd, [&](int i, int j, double t0, double t1) {
        nearCells.push_back({i, j, t0, t1});
        return false;
    });
    std::stable_sort(nearCells.begin(), nearCells.end(),
                     [](const NearCell& a, const NearCell& b) { return a.t0 < b.t0; });

    // A rising ray above every cell its list can reach has nothing left in the list to test.
    const int around = (reach + kBlockSize - 1) / kBlockSize + 1;
    nearTop.assign(blockTop.size(), -std::numeric_limits<float>::infinity());
    for (int bj = 0; bj < blocksZ; ++bj) {
        for (int bi = 0; bi < blocksX; ++bi) {
            float& highest = nearTop[static_cast<size_t>(bj) * blocksX + bi];
            for (int nj = std::max(bj - around, 0); nj <= std::min(bj + around, blocksZ - 1); ++nj)
                for (int ni = std::max(bi - around, 0); ni <= std::min(bi + around, blocksX - 1); ++ni)
                    highest = std::max(highest, blockTop[static_cast<size_t>(nj) * blocksX + ni]);
        }
    }
}

bool ShadowCaster::WalkBlocks(const D3DXVECTOR3& origin)
{
    if (cellTriangles.empty())
        return false;
    const RayPath ray{double(origin.x) + width * 0.5, origin.y, double(origin.z) + height * 0.5,
                      direction.x, direction.y, direction.z};

    // Beyond tEnd the ray is off the grid by more than the slack, or above every cell it can reach.
    double tEnd = kInfinity;
    if (ray.dx > 0.0)
        tEnd = std::min(tEnd, (cellsX + kWalkSlack - ray.ox) / ray.dx);
    else if (ray.dx < 0.0)
        tEnd = std::min(tEnd, (-kWalkSlack - ray.ox) / ray.dx);
    if (ray.dz > 0.0)
        tEnd = std::min(tEnd, (cellsZ + kWalkSlack - ray.oz) / ray.dz);
    else if (ray.dz < 0.0)
        tEnd = std::min(tEnd, (-kWalkSlack - ray.oz) / ray.dz);
    if (ray.dy > 0.0) {
        const int i = ClampedFloor(ray.dx >= 0.0 ? ray.ox - kWalkSlack : ray.ox + kWalkSlack, 0, cellsX - 1);
        const int j = ClampedFloor(ray.dz >= 0.0 ? ray.oz - kWalkSlack : ray.oz + kWalkSlack, 0, cellsZ - 1);
        tEnd = std::min(tEnd, (double(aheadTop[static_cast<size_t>(j) * cellsX + i]) - ray.oy) / ray.dy);
    }
    if (!(tEnd >= 0.0))
        return false;

    auto visitCell = [&](int i, int j, double t0, double t1) {
        const int cell = j * cellsX + i;
        if (ray.LowestY(t0, t1) > double(cellTop[static_cast<size_t>(cell)]))
            return false;
        return CellBlocks(cell, origin);
    };

    if (ray.dx == 0.0 && ray.dz == 0.0) {
        const int i0 = ClampedFloor(ray.ox - kWalkSlack, 0, cellsX - 1);
        const int i1 = ClampedFloor(ray.ox + kWalkSlack, 0, cellsX - 1);
        const int j0 = ClampedFloor(ray.oz - kWalkSlack, 0, cellsZ - 1);
        const int j1 = ClampedFloor(ray.oz + kWalkSlack, 0, cellsZ - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (visitCell(i, j, 0.0, tEnd))
                    return true;
        return false;
    }

    double tBegin = 0.0;
    const int gridX = static_cast<int>(ray.ox), gridZ = static_cast<int>(ray.oz);
    if (!nearCells.empty() && ray.ox >= 0.0 && ray.oz >= 0.0 && ray.ox == gridX && ray.oz == gridZ &&
        gridX <= cellsX && gridZ <= cellsZ) {
        const double nearHighest = nearTop[static_cast<size_t>(std::min(gridZ / kBlockSize, blocksZ - 1)) * blocksX +
                                           static_cast<size_t>(std::min(gridX / kBlockSize, blocksX - 1))];
        for (const NearCell& near : nearCells) {
            if (near.t0 > tEnd)
                return false;
            if (ray.dy > 0.0 && ray.oy + ray.dy * near.t0 > nearHighest)
                break;
            const int i = gridX + near.di, j = gridZ + near.dj;
            if (i >= 0 && i < cellsX && j >= 0 && j < cellsZ && visitCell(i, j, near.t0, std::min(near.t1, tEnd)))
                return true;
        }
        tBegin = nearEnd;
    }
    return ray.Walk(kBlockSize, 0, blocksX - 1, 0, blocksZ - 1, tBegin, tEnd, [&](int bi, int bj, double t0, double t1) {
        if (ray.LowestY(t0, t1) > double(blockTop[static_cast<size_t>(bj) * blocksX + bi]))
            return false;
        return ray.Walk(1.0, bi * kBlockSize, std::min(bi * kBlockSize + kBlockSize - 1, cellsX - 1), bj * kBlockSize,
                        std::min(bj * kBlockSize + kBlockSize - 1, cellsZ - 1), t0, t1, visitCell);
    });
}

bool ShadowCaster::BlockedByEveryPatch(const D3DXVECTOR3& origin) const
{
    const Ray ray(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    for (size_t p = 0; p < views.size(); ++p) {
        if (views[p].mesh && ray.HitsBox(bounds[p]) && ray.IntersectMesh(views[p].mesh) >= 0.0f)
            return true;
    }
    return false;
}

bool ShadowCaster::IsBlocked(const D3DXVECTOR3& origin)
{
    // The bounds of the walk need finite numbers; the literal walk over all patches does not.
    if (!IsFinite(origin) || !IsFinite(direction))
        return BlockedByEveryPatch(origin);
    // With a zero direction every triangle test has a zero determinant, which is a miss.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        return false;
    if (++rayStamp == 0) {
        std::fill(probeStamp.begin(), probeStamp.end(), 0u);
        rayStamp = 1;
    }
    if (WalkBlocks(origin))
        return true;
    for (int index : alwaysShadow) {
        if (TriangleBlocks(index, origin))
            return true;
    }
    return false;
}

bool ShadowCaster::IsShadowed(int x, int z)
{
    const float distance = GroundDistance(x, z);
    if (distance < 0.0f)
        return false;
    const D3DXVECTOR3 ground(GridToWorld(x, width), ShadowRayOriginHeight(distance), GridToWorld(z, height));
    return IsBlocked(ground);
}

void CastLightMapRays(const std::vector<Patch*>& patches, int width, int height, const D3DXVECTOR3& dirToLight,
                      BYTE* surface, int pitch, const std::function<void(int row)>& beforeRow)
{
    ShadowCaster caster(patches, width, height, dirToLight);
    for (int r = 0; r < height; ++r) {
        if (beforeRow)
            beforeRow(r);
        BYTE* row = surface + static_cast<size_t>(r) * pitch;
        for (int c = 0; c < width; ++c) {
            if (caster.IsShadowed(c, r))
                row[c] = kShadowedTexel;
        }
    }
}
