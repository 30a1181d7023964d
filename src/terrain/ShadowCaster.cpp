// The light map's ray casting over grid cells. Every triangle test is the platform's, on the
// mesh's own vertices, so answers match a test of every face; only the choice of which faces to
// skip lives here, and it skips only faces that cannot report a hit (see ShadowCaster.h).
#include "terrain/ShadowCaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "terrain/LightMapConstants.h"
#include "terrain/Patch.h"
#include "terrain/Ray.h"
#include "terrain/TerrainGrid.h"
#include "terrain/TriangleHitReach.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Rays visit the cells they pass within this many grid steps of.
constexpr double kWalkSlack = 1.0 / 16.0;
// Triangles are binned into the cells within their error reach less this, so half the walk's
// slack is left over for the walk's own rounding.
constexpr double kBinSlack = kWalkSlack / 2.0;
// A triangle whose error reach exceeds this is not binned but tested by every ray.
constexpr double kMaxBinReach = 4.0;
// For the vertical downward rays an error reach up to this is worked out exactly; a triangle
// whose reach exceeds kMaxDownReach is tested by every downward ray on its patch.
constexpr double kDownEnough = 1.0 / 16.0;
constexpr double kMaxDownReach = 4.0;
// Cells per side of the blocks that let a ray skip the ground far below it.
constexpr int kBlockSize = 8;
// Rays from grid points first go through a list of the cells near them, this many grid steps
// long along the ray's dominant horizontal axis: near its start a ray is seldom above the
// ground's blocks, and a list costs less than walking them.
constexpr double kNearSteps = 16.0;
// Cells per side of the squares the near list is cut into.
constexpr int kChunkBox = 2;
// Cells a near list can reach from its grid point, on each axis.
constexpr int kNearReach = static_cast<int>(kNearSteps) + 1;
// Width of the frame of empty cells around the framed tops.
constexpr int kFrame = kNearReach + kChunkBox;
// Bins keep cell indices in 16 bits; wider grids go without them.
constexpr int kMaxCells = 65535;
// Squared clearances are compared with a thousandth to spare for the rounding of the sums.
constexpr double kClearanceSpare = 1.001;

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

// floor(value) clamped to [low, high]; NaN gives low. Without the library's floor, which is a
// call on the baseline instruction set.
int ClampedFloor(double value, int low, int high)
{
    if (!(value >= low))
        return low;
    if (value >= high)
        return high;
    const int truncated = static_cast<int>(value);
    return truncated > value ? truncated - 1 : truncated;
}

// ceil(value) clamped to [low, high]; NaN gives low.
int ClampedCeil(double value, int low, int high)
{
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    const int truncated = static_cast<int>(value);
    return truncated < value ? truncated + 1 : truncated;
}

// A triangle's corners seen from above, in grid coordinates.
struct Corners2D {
    double x0, z0, x1, z1, x2, z2;
};

// True when the point (x, z) lies further than `reach` from the triangle's outline seen from
// above: beyond one of its edges, on the side away from the third corner. False when that cannot
// be shown, for a triangle that looks like a line from above among others.
bool FarFromOutline(double x, double z, const Corners2D& t, double reach)
{
    const double xs[3] = {t.x0, t.x1, t.x2}, zs[3] = {t.z0, t.z1, t.z2};
    for (int k = 0; k < 3; ++k) {
        const double ax = xs[k], az = zs[k];
        const double ex = xs[(k + 1) % 3] - ax, ez = zs[(k + 1) % 3] - az;
        const double third = ex * (zs[(k + 2) % 3] - az) - ez * (xs[(k + 2) % 3] - ax);
        const double point = ex * (z - az) - ez * (x - ax);
        if (third == 0.0 || (third > 0.0) == (point > 0.0) || point == 0.0)
            continue;
        // |point| / |e| is the point's distance from the edge's line.
        if (std::fabs(point) > reach * kClearanceSpare * std::sqrt(ex * ex + ez * ez))
            return true;
    }
    return false;
}

// Three distinct corners (xs[k], zs[k]) of one grid cell, as the terrain's own meshes are cut:
// with a reach under half a step no grid point but the cell's four corners is near, and the
// fourth lies 1/sqrt(2) beyond the triangle's long edge.
bool IsCellHalf(const int xs[3], const int zs[3], double reach)
{
    if (!(reach < 0.5))
        return false;
    for (int k = 0; k < 3; ++k) {
        if (xs[k] == xs[(k + 1) % 3] && zs[k] == zs[(k + 1) % 3])
            return false;
    }
    return std::max({xs[0], xs[1], xs[2]}) - std::min({xs[0], xs[1], xs[2]}) == 1 &&
           std::max({zs[0], zs[1], zs[2]}) - std::min({zs[0], zs[1], zs[2]}) == 1;
}

// Whether the ray from `origin` along a direction whose components have the reciprocals `across`
// meets the box [low, high], worked out in double precision; a box grown by a little more than the
// rounding of the sums keeps the answer on the safe side. NaN anywhere counts as meeting it.
bool RayMeetsBox(const D3DXVECTOR3& origin, const double across[3], const double low[3], const double high[3])
{
    double enter = 0.0, leave = kInfinity;
    for (int axis = 0; axis < 3; ++axis) {
        const double o = (&origin.x)[axis];
        if (std::isinf(across[axis])) {
            if (o < low[axis] || o > high[axis])
                return false;
            continue;
        }
        const double a = (low[axis] - o) * across[axis], b = (high[axis] - o) * across[axis];
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
    return !(enter > leave);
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
      across{1.0 / double(dirToLight.x), 1.0 / double(dirToLight.y), 1.0 / double(dirToLight.z)},
      shadowScale(1.0),
      downScale(1.0),
      nearEnd(0.0),
      rayStamp(0)
{
    ExchangeBuffers(Spare());
    LockMeshes(patches);
    MapPatchesToGridPoints(patches);
    grid.Build(views, width, height);
    MeasureScales();
    BinTriangles();
    CastDownwardRays();
    GatherAheadTops();
    FrameTops();
    ListNearCells();
    probeStamp.assign(patches.size(), 0);
    probeAnswer.assign(patches.size(), 0);
}

ShadowCaster::~ShadowCaster()
{
    ExchangeBuffers(Spare());
    for (size_t p = 0; p < views.size(); ++p) {
        if (views[p].vertices) {
            patchList[p]->mesh->UnlockIndexBuffer();
            patchList[p]->mesh->UnlockVertexBuffer();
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
    patchUnder.swap(other.patchUnder);
    cellStart.swap(other.cellStart);
    cellFill.swap(other.cellFill);
    cellTop.swap(other.cellTop);
    blockTop.swap(other.blockTop);
    aheadTop.swap(other.aheadTop);
    framedTop.swap(other.framedTop);
    squareTop.swap(other.squareTop);
    ground.swap(other.ground);
    placements.swap(other.placements);
    gridFaces.swap(other.gridFaces);
    gridDown.swap(other.gridDown);
    gridMargin.swap(other.gridMargin);
    for (size_t c = 0; c < entries.coordinate.size(); ++c)
        entries.coordinate[c].swap(other.entries.coordinate[c]);
    entries.patch.swap(other.entries.patch);
    entries.downCorners.swap(other.entries.downCorners);
    std::swap(grid, other.grid);
}

// The padding lets a lane group start at any entry: lanes past the end read zeros and are masked.
void ShadowCaster::Entries::Resize(size_t count)
{
    const size_t padded = count + lanes::kCount;
    for (std::vector<float>& column : coordinate)
        column.assign(padded, 0.0f);
    patch.assign(padded, -1);
    downCorners.assign(padded, 0);
}

void ShadowCaster::LockMeshes(const std::vector<Patch*>& patches)
{
    patchList = patches;
    const size_t count = patches.size();
    bounds.resize(count);
    views.assign(count, {});
    for (size_t p = 0; p < count; ++p) {
        const Patch* patch = patches[p];
        if (!patch)
            continue;
        bounds[p] = patch->bounds;
        GridCells::MeshView& view = views[p];
        view.x0 = patch->x0, view.z0 = patch->z0, view.x1 = patch->x1, view.z1 = patch->z1;
        ID3DXMesh* mesh = patch->mesh;
        if (!mesh)
            continue;
        void* vertexData = nullptr;
        if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)) || !vertexData)
            continue;
        void* indexData = nullptr;
        if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)) || !indexData) {
            mesh->UnlockVertexBuffer();
            continue;
        }
        view.vertices = static_cast<const BYTE*>(vertexData);
        view.indices = indexData;
        view.stride = mesh->GetNumBytesPerVertex();
        view.numVertices = mesh->GetNumVertices();
        view.numFaces = mesh->GetNumFaces();
        view.wideIndices = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    }
}

bool ShadowCaster::CornersOf(const GridCells::MeshView& view, size_t face, Corners& corners) const
{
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
    Vec low{kInfinity, kInfinity, kInfinity};
    Vec high{-kInfinity, -kInfinity, -kInfinity};
    for (const GridCells::MeshView& view : views) {
        for (DWORD v = 0; view.vertices && v < view.numVertices; ++v) {
            const auto* p = reinterpret_cast<const D3DXVECTOR3*>(view.vertices + static_cast<size_t>(v) * view.stride);
            if (!IsFinite(*p))
                continue;
            low = {std::min(low.x, double(p->x)), std::min(low.y, double(p->y)), std::min(low.z, double(p->z))};
            high = {std::max(high.x, double(p->x)), std::max(high.y, double(p->y)), std::max(high.z, double(p->z))};
        }
    }
    shadowScale = 1.0;
    if (low.x <= high.x) {
        const Vec extent = Sub(high, low);
        const double largest = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                         std::fabs(high.y), std::fabs(high.z)});
        shadowScale += std::sqrt(Dot(extent, extent)) + largest;
    }
    downScale = shadowScale + kDownRayStartHeight;
}

void ShadowCaster::BinTriangles()
{
    alwaysDown.assign(views.size(), {});
    alwaysShadow.clear();
    downPairs.clear();
    placements.clear();
    cellFill.assign(static_cast<size_t>(cellsX) * cellsZ, 0);
    cellTop.assign(static_cast<size_t>(cellsX) * cellsZ, -std::numeric_limits<float>::infinity());

    SortGridFaces();
    for (size_t p = 0; p < views.size(); ++p) {
        const GridCells::MeshView& view = views[p];
        if (!view.vertices || grid.IsGridPatch(p))
            continue;
        for (size_t face = 0; face < view.numFaces; ++face) {
            Corners t{};
            if (CornersOf(view, face, t))
                BinTriangle(static_cast<int>(p), t);
        }
    }
    FillBins();

    blockTop.assign(static_cast<size_t>(blocksX) * blocksZ, -std::numeric_limits<float>::infinity());
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            float& block = blockTop[static_cast<size_t>(j / kBlockSize) * blocksX + i / kBlockSize];
            block = std::max(block, cellTop[static_cast<size_t>(j) * cellsX + i]);
        }
    }
}

// The faces of grid patches are tested from their cells' corner heights when their reaches are
// small (the shadow reach within the bin slack, so they need no cell but their own, and the
// downward reach under half a step, so their corners' rays are the only downward ones); any
// other face goes to the bins like a face of any mesh.
//
// Both faces of a cell have unit steps across the grid: the first has e1 = (0, h01 - h00, 1) and
// e2 = (1, h10 - h00, 0), the second e1 = (1, h11 - h01, 0) and e2 = (1, h10 - h01, -1), and
// each normal is (-sx, 1, -sz) for its plane's slopes (see GridFacePlane), so the reaches come
// without a cross product.
void ShadowCaster::SortGridFaces()
{
    const size_t cells = static_cast<size_t>(cellsX) * cellsZ;
    gridFaces.assign(cells + GridCells::kPadding, 0);
    gridDown.assign(cells + GridCells::kPadding, 0);
    gridMargin.assign(2 * cells, 0.0f);
    const double lx = direction.x, ly = direction.y, lz = direction.z;
    const double lightLength2 = lx * lx + ly * ly + lz * lz;
    const double shadowFactor2 = ErrorReachSquared(1.0, 1.0, lightLength2, shadowScale);
    const double downFactor2 = ErrorReachSquared(1.0, 1.0, 1.0, downScale);
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            const size_t cell = static_cast<size_t>(j) * cellsX + i;
            const int patch = grid.patch[cell];
            if (patch < 0)
                continue;
            const double h00 = grid.h00[cell], h01 = grid.h01[cell], h10 = grid.h10[cell], h11 = grid.h11[cell];
            const double sx[2] = {h10 - h00, h11 - h01}, sz[2] = {h01 - h00, h11 - h10};
            const double edges[2] = {(1.0 + sz[0] * sz[0]) * (1.0 + sx[0] * sx[0]),
                                     (1.0 + sx[1] * sx[1]) * (2.0 + (h10 - h01) * (h10 - h01))};
            const double top[2] = {std::max({h00, h01, h10}), std::max({h01, h11, h10})};
            // Which corners stand on the face's own patch, in mesh order; a corner ray on another
            // patch's ground never looks at the face.
            const size_t point = static_cast<size_t>(j) * width + i;
            const unsigned on00 = patchUnder[point] == patch, on10 = patchUnder[point + 1] == patch;
            const unsigned on01 = patchUnder[point + width] == patch, on11 = patchUnder[point + width + 1] == patch;
            const unsigned ownCorners[2] = {on00 | on01 << 1 | on10 << 2, on01 | on11 << 1 | on10 << 2};
            for (int face = 0; face < 2; ++face) {
                const double facing = std::fabs(ly - lx * sx[face] - lz * sz[face]);
                // NaN heights fail every comparison below and send the face to the bins.
                const bool simple = shadowFactor2 * edges[face] <= kBinSlack * kBinSlack * facing * facing &&
                                    downFactor2 * edges[face] < 0.25;
                if (!simple) {
                    const GridCells::MeshView& view = views[static_cast<size_t>(patch)];
                    const size_t localCell = static_cast<size_t>(j - view.z0) * static_cast<size_t>(view.x1 - view.x0) +
                                             static_cast<size_t>(i - view.x0);
                    Corners t{};
                    if (CornersOf(view, 2 * localCell + static_cast<size_t>(face), t))
                        BinTriangle(patch, t);
                    continue;
                }
                const double reach2 = shadowFactor2 * edges[face] / (facing * facing);
                gridFaces[cell] |= static_cast<std::uint8_t>(1u << face);
                // The vertical clearance beyond which the ray is further than the reach from the
                // face's plane: reach * |n| / |n.y|, with n.y = 1.
                const double slope2 = 1.0 + sx[face] * sx[face] + sz[face] * sz[face];
                gridMargin[2 * cell + static_cast<size_t>(face)] = static_cast<float>(reach2 * slope2 * kClearanceSpare);
                cellTop[cell] = std::max(cellTop[cell], static_cast<float>(top[face] + std::sqrt(reach2) * kClearanceSpare));
                gridDown[cell] |= static_cast<std::uint8_t>(ownCorners[face] << (3 * face));
            }
        }
    }
}

void ShadowCaster::BinTriangle(int patch, const Corners& t)
{
    const double halfWidth = width * 0.5;
    const double halfHeight = height * 0.5;
    const Vec toLight = ToVec(direction);
    const Vec p0 = ToVec(*t.p0), p1 = ToVec(*t.p1), p2 = ToVec(*t.p2);
    const Vec e1 = Sub(p1, p0), e2 = Sub(p2, p0);
    const bool finite = IsFinite(*t.p0) && IsFinite(*t.p1) && IsFinite(*t.p2);
    const Vec normal = Cross(e1, e2);
    const double edges = Dot(e1, e1) * Dot(e2, e2);
    const double downReach = finite ? ErrorReach(std::fabs(normal.y), edges, 1.0, downScale, kDownEnough) : kInfinity;
    const double shadowReach =
        finite ? ErrorReach(std::fabs(Dot(toLight, normal)), edges, Dot(toLight, toLight), shadowScale, kBinSlack)
               : kInfinity;
    const bool downListed = downReach <= kMaxDownReach;
    if (!downListed)
        alwaysDown[static_cast<size_t>(patch)].push_back(t);

    const double grow = std::max(0.0, shadowReach - kBinSlack);
    const double minX = std::min({p0.x, p1.x, p2.x}) + halfWidth - grow;
    const double maxX = std::max({p0.x, p1.x, p2.x}) + halfWidth + grow;
    const double minZ = std::min({p0.z, p1.z, p2.z}) + halfHeight - grow;
    const double maxZ = std::max({p0.z, p1.z, p2.z}) + halfHeight + grow;
    // Off the grid the walk never looks, and a reach this long would fill too many cells: such a
    // triangle is tried by every ray.
    const bool binnable = shadowReach <= kMaxBinReach && cellsX > 0 && cellsZ > 0 && cellsX <= kMaxCells &&
                          cellsZ <= kMaxCells && minX >= 0.0 && maxX <= cellsX && minZ >= 0.0 && maxZ <= cellsZ;
    const std::uint8_t downCorners = downListed ? ListDownwardRays(patch, t, downReach, binnable) : 0;
    if (!binnable) {
        PatchTriangle triangle{t, patch, {-kInfinity, -kInfinity, -kInfinity}, {kInfinity, kInfinity, kInfinity}};
        const double grown = shadowReach * kClearanceSpare;
        if (std::isfinite(grown)) {
            const Vec corners[3] = {p0, p1, p2};
            for (int axis = 0; axis < 3; ++axis) {
                const double a = (&corners[0].x)[axis], b = (&corners[1].x)[axis], c = (&corners[2].x)[axis];
                triangle.low[axis] = std::min({a, b, c}) - grown;
                triangle.high[axis] = std::max({a, b, c}) + grown;
            }
        }
        alwaysShadow.push_back(triangle);
        return;
    }
    const int i0 = ClampedFloor(minX, 0, cellsX - 1);
    const int i1 = std::max(i0, ClampedCeil(maxX, 1, cellsX) - 1);
    const int j0 = ClampedFloor(minZ, 0, cellsZ - 1);
    const int j1 = std::max(j0, ClampedCeil(maxZ, 1, cellsZ) - 1);
    const Placement placement{t,
                              patch,
                              static_cast<std::uint16_t>(i0),
                              static_cast<std::uint16_t>(i1),
                              static_cast<std::uint16_t>(j0),
                              static_cast<std::uint16_t>(j1),
                              static_cast<float>(std::max({p0.y, p1.y, p2.y}) + shadowReach),
                              downCorners};
    for (int j = placement.j0; j <= placement.j1; ++j)
        for (int i = placement.i0; i <= placement.i1; ++i)
            ++cellFill[static_cast<size_t>(j) * cellsX + i];
    placements.push_back(placement);
}

// Lays the binned triangles out cell after cell, counted by cellFill.
void ShadowCaster::FillBins()
{
    const size_t cells = static_cast<size_t>(cellsX) * cellsZ;
    cellStart.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c)
        cellStart[c + 1] = cellStart[c] + cellFill[c];
    entries.Resize(static_cast<size_t>(cellStart[cells]));
    std::vector<int>& next = cellFill;
    std::copy(cellStart.begin(), cellStart.end() - 1, next.begin());
    for (const Placement& placement : placements) {
        const D3DXVECTOR3* points[3] = {placement.corners.p0, placement.corners.p1, placement.corners.p2};
        // The corners' downward rays are cast once, from the triangle's first cell.
        std::uint8_t downCorners = placement.downCorners;
        for (int j = placement.j0; j <= placement.j1; ++j) {
            for (int i = placement.i0; i <= placement.i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * cellsX + i;
                const size_t entry = static_cast<size_t>(next[cell]++);
                for (size_t corner = 0; corner < 3; ++corner) {
                    entries.coordinate[3 * corner][entry] = points[corner]->x;
                    entries.coordinate[3 * corner + 1][entry] = points[corner]->y;
                    entries.coordinate[3 * corner + 2][entry] = points[corner]->z;
                }
                entries.patch[entry] = placement.patch;
                entries.downCorners[entry] = downCorners;
                downCorners = 0;
                cellTop[cell] = std::max(cellTop[cell], placement.top);
            }
        }
    }
}

bool ShadowCaster::GridPointAt(const D3DXVECTOR3& corner, int& gx, int& gz) const
{
    const float x = corner.x + static_cast<float>(width) * 0.5f, z = corner.z + static_cast<float>(height) * 0.5f;
    if (!(x >= 0.0f && x < static_cast<float>(width) && z >= 0.0f && z < static_cast<float>(height)))
        return false;
    gx = static_cast<int>(x), gz = static_cast<int>(z);
    // To the bit, signed zeros included: the ray's origin is the grid point's, not the corner's.
    const float worldX = GridToWorld(gx, width), worldZ = GridToWorld(gz, height);
    std::uint32_t bits[4];
    std::memcpy(&bits[0], &worldX, 4);
    std::memcpy(&bits[1], &corner.x, 4);
    std::memcpy(&bits[2], &worldZ, 4);
    std::memcpy(&bits[3], &corner.z, 4);
    return bits[0] == bits[1] && bits[2] == bits[3];
}

std::uint8_t ShadowCaster::ListDownwardRays(int patch, const Corners& t, double reach, bool inCornerPass)
{
    const D3DXVECTOR3* points[3] = {t.p0, t.p1, t.p2};
    int cornerPoints[3], xs[3], zs[3];
    bool onGrid = true;
    std::uint8_t mask = 0;
    for (int k = 0; k < 3; ++k) {
        cornerPoints[k] = GridPointAt(*points[k], xs[k], zs[k]) ? zs[k] * width + xs[k] : -1;
        onGrid = onGrid && cornerPoints[k] >= 0;
        // A corner ray on another patch's ground never looks at this triangle.
        if (inCornerPass && cornerPoints[k] >= 0 && patchUnder[static_cast<size_t>(cornerPoints[k])] == patch)
            mask |= static_cast<std::uint8_t>(1u << k);
    }
    if (inCornerPass && onGrid && IsCellHalf(xs, zs, reach))
        return mask;
    const double halfWidth = width * 0.5, halfHeight = height * 0.5;
    const Corners2D outline{t.p0->x + halfWidth, t.p0->z + halfHeight, t.p1->x + halfWidth,
                            t.p1->z + halfHeight, t.p2->x + halfWidth, t.p2->z + halfHeight};
    const int x0 = ClampedCeil(std::min({outline.x0, outline.x1, outline.x2}) - reach, 0, width);
    const int x1 = ClampedFloor(std::max({outline.x0, outline.x1, outline.x2}) + reach, -1, width - 1);
    const int z0 = ClampedCeil(std::min({outline.z0, outline.z1, outline.z2}) - reach, 0, height);
    const int z1 = ClampedFloor(std::max({outline.z0, outline.z1, outline.z2}) + reach, -1, height - 1);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const int point = z * width + x;
            if (patchUnder[static_cast<size_t>(point)] != patch)
                continue;
            if ((mask & 1u && point == cornerPoints[0]) || (mask & 2u && point == cornerPoints[1]) ||
                (mask & 4u && point == cornerPoints[2]))
                continue;
            if (!FarFromOutline(x, z, outline, reach))
                downPairs.push_back({t, point});
        }
    }
    return mask;
}

float ShadowCaster::GroundDistance(int x, int z) const
{
    if (x < 0 || z < 0 || x >= width || z >= height)
        return -1.0f;
    const float distance = ground[static_cast<size_t>(z) * width + x];
    return std::isnan(distance) ? -1.0f : distance;
}

// Hits never carry NaN (a NaN distance fails the test's own check), so NaN can stand for none.
void ShadowCaster::LowerGround(int gridPoint, float distance)
{
    float& nearest = ground[static_cast<size_t>(gridPoint)];
    if (std::isnan(nearest) || distance < nearest)
        nearest = distance;
}

void ShadowCaster::CastDownwardRays()
{
    // A lane's worth of padding: the last four-point group of a row may reach past the grid.
    ground.assign(static_cast<size_t>(width) * height + lanes::kCount, std::numeric_limits<float>::quiet_NaN());
    CastGridDownwardRays();
    CastBinnedDownwardRays();

    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    auto cast = [&](const Corners& t, int point) {
        const D3DXVECTOR3 origin(GridToWorld(point % width, width), kDownRayStartHeight,
                                 GridToWorld(point / width, height));
        float distance = 0.0f;
        if (D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &down, nullptr, nullptr, &distance))
            LowerGround(point, distance);
    };
    for (const DownPair& pair : downPairs)
        cast(pair.corners, pair.gridPoint);
    for (size_t point = 0; point < patchUnder.size(); ++point) {
        const int patch = patchUnder[point];
        if (patch < 0)
            continue;
        for (const Corners& t : alwaysDown[static_cast<size_t>(patch)])
            cast(t, static_cast<int>(point));
    }
}

// Four cells of a row at a time, one cell a lane, loaded straight into registers: each face is
// prepared once and tested from its three corners, and the distances go into the ground four
// grid points at a time.
void ShadowCaster::CastGridDownwardRays()
{
    using lanes::Float4;
    using lanes::Load;
    using lanes::Mask4;
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    const Float4 startY = lanes::Broadcast(kDownRayStartHeight);
    constexpr int kLanes = lanes::kCount;
    // Lowers the ground at four grid points from `point` on where `take` is set.
    auto lower = [&](size_t point, const Mask4& take, const Float4& distance) {
        float* nearest = &ground[point];
        const Float4 current = Load(nearest);
        // NaN (no hit yet) is the one value unequal to itself.
        const Mask4 lowers = take & ((current != current) | (distance < current));
        // Vector casts keep the bits.
        const Mask4 chosen = (lowers & (Mask4)distance) | (~lowers & (Mask4)current);
        std::memcpy(nearest, &chosen, sizeof chosen);
    };
    for (int j = 0; j < cellsZ; ++j) {
        const Float4 z0 = lanes::Broadcast(grid.rowZ[static_cast<size_t>(j)]);
        const Float4 z1 = lanes::Broadcast(grid.rowZ[static_cast<size_t>(j) + 1]);
        const size_t row0 = static_cast<size_t>(j) * width, row1 = row0 + width;
        for (int i = 0; i < cellsX; i += kLanes) {
            const size_t first = static_cast<size_t>(j) * cellsX + i;
            const int count = std::min(kLanes, cellsX - i);
            Mask4 wanted{};
            int any = 0;
            for (int lane = 0; lane < count; ++lane)
                any |= wanted[lane] = gridDown[first + lane];
            if (!any)
                continue;
            const Float4 x0 = Load(&grid.columnX[static_cast<size_t>(i)]);
            const Float4 x1 = Load(&grid.columnX[static_cast<size_t>(i) + 1]);
            const Float4 h00 = Load(&grid.h00[first]), h01 = Load(&grid.h01[first]);
            const Float4 h10 = Load(&grid.h10[first]), h11 = Load(&grid.h11[first]);
            // The faces in mesh order; bit 3 * face + corner of gridDown asks for a corner's ray.
            const lanes::Prepared face0 = lanes::Prepare({x0, h00, z0, x0, h01, z1, x1, h10, z0}, down);
            const lanes::Prepared face1 = lanes::Prepare({x0, h01, z1, x1, h11, z1, x1, h10, z0}, down);
            struct Corner {
                const lanes::Prepared& face;
                int bit;
                const Float4& x;
                const Float4& z;
                size_t point;
            };
            const Corner corners[6] = {{face0, 0, x0, z0, row0 + i},     {face0, 1, x0, z1, row1 + i},
                                       {face0, 2, x1, z0, row0 + i + 1}, {face1, 3, x0, z1, row1 + i},
                                       {face1, 4, x1, z1, row1 + i + 1}, {face1, 5, x1, z0, row0 + i + 1}};
            for (const Corner& corner : corners) {
                const Mask4 asked = (wanted & (1 << corner.bit)) != 0;
                Float4 distance;
                const Mask4 hit = lanes::Intersect(corner.face, {corner.x, startY, corner.z}, distance);
                lower(corner.point, asked & hit, distance);
            }
        }
    }
}

// Binned triangles against the rays through their own corners, four triangles at a time; a
// corner's mask bit says it stands exactly on a grid point of the triangle's own patch.
void ShadowCaster::CastBinnedDownwardRays()
{
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    const float halfWidth = static_cast<float>(width) * 0.5f, halfHeight = static_cast<float>(height) * 0.5f;
    const lanes::Float4 startY = lanes::Broadcast(kDownRayStartHeight);
    const size_t count = entries.patch.size() - lanes::kCount;
    for (size_t first = 0; first < count; first += lanes::kCount) {
        const std::uint8_t* masks = &entries.downCorners[first];
        unsigned any = 0;
        for (int lane = 0; lane < lanes::kCount; ++lane)
            any |= masks[lane];
        if (!any)
            continue;
        const lanes::Triangles triangles = EntryLanes(first);
        const lanes::Float4* cornerX[3] = {&triangles.p0x, &triangles.p1x, &triangles.p2x};
        const lanes::Float4* cornerZ[3] = {&triangles.p0z, &triangles.p1z, &triangles.p2z};
        const lanes::Prepared prepared = lanes::Prepare(triangles, down);
        for (int corner = 0; corner < 3; ++corner) {
            unsigned wanted = 0;
            for (int lane = 0; lane < lanes::kCount; ++lane)
                wanted |= ((masks[lane] >> corner) & 1u) << lane;
            if (!wanted)
                continue;
            lanes::Float4 distance;
            const unsigned hits =
                wanted & lanes::Bits(lanes::Intersect(prepared, {*cornerX[corner], startY, *cornerZ[corner]}, distance));
            for (int lane = 0; lane < lanes::kCount; ++lane) {
                if (!((hits >> lane) & 1u))
                    continue;
                const int x = static_cast<int>((*cornerX[corner])[lane] + halfWidth);
                const int z = static_cast<int>((*cornerZ[corner])[lane] + halfHeight);
                LowerGround(z * width + x, distance[lane]);
            }
        }
    }
}

// Four binned triangles from `first` on, straight from the columns.
lanes::Triangles ShadowCaster::EntryLanes(size_t first) const
{
    const auto column = [&](size_t c) { return lanes::Load(&entries.coordinate[c][first]); };
    return {column(0), column(1), column(2), column(3), column(4), column(5), column(6), column(7), column(8)};
}

bool ShadowCaster::BoxAccepts(int patch, const D3DXVECTOR3& origin)
{
    const size_t p = static_cast<size_t>(patch);
    // The probe meets every box that holds the ray's origin; most rays start in the box of the
    // patches they are tested against first.
    const AABB& box = bounds[p];
    if (origin.x >= box.min.x && origin.x <= box.max.x && origin.y >= box.min.y && origin.y <= box.max.y &&
        origin.z >= box.min.z && origin.z <= box.max.z)
        return true;
    if (probeStamp[p] != rayStamp) {
        probeStamp[p] = rayStamp;
        probeAnswer[p] = D3DXBoxBoundProbe(&bounds[p].min, &bounds[p].max, &origin, &direction) != FALSE;
    }
    return probeAnswer[p] != 0;
}

unsigned ShadowCaster::NearGridFaces(int i, int j, double t0, double t1, const D3DXVECTOR3& origin) const
{
    // Lane 0 the cell's first face, lane 1 its second, as planes y = y0 + sx (x - x0) + sz (z - z0)
    // through a corner of each. No branches: a walk works out several cells before it looks.
    typedef double Double2 __attribute__((vector_size(16)));
    typedef long long Mask2 __attribute__((vector_size(16)));
    const size_t cell = static_cast<size_t>(j) * cellsX + i;
    const double h00 = grid.h00[cell], h01 = grid.h01[cell], h10 = grid.h10[cell], h11 = grid.h11[cell];
    const Double2 x0{grid.columnX[static_cast<size_t>(i)], grid.columnX[static_cast<size_t>(i) + 1]};
    const Double2 z0{grid.rowZ[static_cast<size_t>(j)], grid.rowZ[static_cast<size_t>(j) + 1]};
    const Double2 y0{h00, h11}, sx{h10 - h00, h11 - h01}, sz{h01 - h00, h11 - h10};
    const Double2 start = origin.y - y0 - sx * (origin.x - x0) - sz * (origin.z - z0);
    const Double2 rise = direction.y - sx * direction.x - sz * direction.z;
    const Mask2 rising = rise >= 0.0;
    const Double2 atStart = start + rise * t0, atEnd = start + rise * t1;
    const Double2 low = rising ? atStart : atEnd, high = rising ? atEnd : atStart;
    const Double2 margin{gridMargin[2 * cell], gridMargin[2 * cell + 1]};
    const Mask2 clear = ((low > 0.0) & (low * low > margin)) | ((high < 0.0) & (high * high > margin));
    return gridFaces[cell] & ((clear[0] ? 0u : 1u) | (clear[1] ? 0u : 2u));
}

bool ShadowCaster::GridFacesBlock(int i, int j, unsigned faces, const D3DXVECTOR3& origin)
{
    const size_t cell = static_cast<size_t>(j) * cellsX + i;
    if (!faces || !BoxAccepts(grid.patch[cell], origin))
        return false;
    const float x0 = grid.columnX[static_cast<size_t>(i)], x1 = grid.columnX[static_cast<size_t>(i) + 1];
    const float z0 = grid.rowZ[static_cast<size_t>(j)], z1 = grid.rowZ[static_cast<size_t>(j) + 1];
    const float h00 = grid.h00[cell], h01 = grid.h01[cell], h10 = grid.h10[cell], h11 = grid.h11[cell];
    // Lanes 2 and 3 repeat the faces and are not counted.
    const lanes::Triangles cellFaces{{x0, x0, x0, x0}, {h00, h01, h00, h01}, {z0, z1, z0, z1},
                                     {x0, x1, x0, x1}, {h01, h11, h01, h11}, {z1, z1, z1, z1},
                                     {x1, x1, x1, x1}, {h10, h10, h10, h10}, {z0, z0, z0, z0}};
    lanes::Float4 distance;
    return (faces & lanes::Bits(lanes::Intersect(cellFaces, rayOrigin, direction, distance))) != 0;
}

bool ShadowCaster::CellBlocks(int cell, const D3DXVECTOR3& origin)
{
    const int end = cellStart[static_cast<size_t>(cell) + 1];
    for (int first = cellStart[static_cast<size_t>(cell)]; first < end; first += lanes::kCount) {
        const int count = std::min(end - first, lanes::kCount);
        unsigned accepted = 0;
        for (int lane = 0; lane < count; ++lane) {
            if (BoxAccepts(entries.patch[static_cast<size_t>(first + lane)], origin))
                accepted |= 1u << lane;
        }
        if (!accepted)
            continue;
        lanes::Float4 distance;
        if (accepted & lanes::Bits(lanes::Intersect(EntryLanes(static_cast<size_t>(first)), rayOrigin, direction, distance)))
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

size_t ShadowCaster::FramedCell(int i, int j) const
{
    return static_cast<size_t>(j + kFrame) * static_cast<size_t>(framedStride) + static_cast<size_t>(i + kFrame);
}

// The cell tops again, in a frame of cells that are never under a ray, wide enough to hold every
// cell a near list can name: the walk from any grid point reads them without bounds checks. Then
// a separable maximum over kChunkBox x kChunkBox cells; each pass runs in place, as a cell's
// maximum reads only cells at or after it.
void ShadowCaster::FrameTops()
{
    framedStride = cellsX + 2 * kFrame;
    const size_t framedRows = static_cast<size_t>(cellsZ) + 2 * kFrame;
    framedTop.assign(framedRows * framedStride, -std::numeric_limits<float>::infinity());
    for (int j = 0; j < cellsZ; ++j)
        std::copy_n(&cellTop[static_cast<size_t>(j) * cellsX], cellsX, &framedTop[FramedCell(0, j)]);
    squareTop = framedTop;
    for (size_t j = 0; j < framedRows; ++j) {
        float* row = &squareTop[j * framedStride];
        for (int i = 0; i + kChunkBox <= framedStride; ++i)
            for (int k = 1; k < kChunkBox; ++k)
                row[i] = std::max(row[i], row[i + k]);
    }
    for (size_t j = 0; j + kChunkBox <= framedRows; ++j) {
        float* row = &squareTop[j * framedStride];
        for (int k = 1; k < kChunkBox; ++k) {
            const float* below = row + static_cast<size_t>(k) * framedStride;
            for (int i = 0; i < framedStride; ++i)
                row[i] = std::max(row[i], below[i]);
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
    const int reach = kNearReach;
    ray.Walk(1.0, -reach, reach, -reach, reach, 0.0, nearEnd, [&](int i, int j, double t0, double t1) {
        nearCells.push_back({i, j, i + j * framedStride, t0, t1, ray.dy * t0});
        return false;
    });
    std::stable_sort(nearCells.begin(), nearCells.end(),
                     [](const NearCell& a, const NearCell& b) { return a.t0 < b.t0; });
    nearChunks.clear();
    for (size_t begin = 0; begin < nearCells.size();) {
        int iLow = nearCells[begin].di, iHigh = iLow, jLow = nearCells[begin].dj, jHigh = jLow;
        size_t end = begin + 1;
        for (; end < nearCells.size(); ++end) {
            const NearCell& next = nearCells[end];
            const int i0 = std::min(iLow, next.di), i1 = std::max(iHigh, next.di);
            const int j0 = std::min(jLow, next.dj), j1 = std::max(jHigh, next.dj);
            if (i1 - i0 >= kChunkBox || j1 - j0 >= kChunkBox)
                break;
            iLow = i0, iHigh = i1, jLow = j0, jHigh = j1;
        }
        nearChunks.push_back({begin, end, iLow + jLow * framedStride, nearCells[begin].t0, nearCells[begin].rise});
        begin = end;
    }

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
    if (cellsX == 0 || cellsZ == 0)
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
        return GridFacesBlock(i, j, NearGridFaces(i, j, t0, t1, origin), origin) ||
               (HasBinned(cell) && CellBlocks(cell, origin));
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
        if (ray.dy > 0.0) {
            // The common case, kept lean: the frame holds every listed cell, and a rising ray's
            // lowest point over a cell is where it comes near it.
            const size_t base = FramedCell(gridX, gridZ);
            const float* tops = &framedTop[base];
            const float* squares = &squareTop[base];
            // A chunk's cells under their tops are worked out first and looked at after, so
            // that their sums overlap.
            struct Pending {
                int i, j;
                unsigned faces;
            };
            Pending pending[kChunkBox * kChunkBox * 2];
            for (const NearChunk& chunk : nearChunks) {
                if (chunk.t0 > tEnd)
                    return false;
                const double chunkLowest = ray.oy + chunk.rise;
                if (chunkLowest > nearHighest)
                    break;
                if (chunkLowest > double(squares[chunk.offset]))
                    continue;
                size_t count = 0;
                bool ended = false;
                for (size_t k = chunk.begin; k < chunk.end; ++k) {
                    const NearCell& near = nearCells[k];
                    if (near.t0 > tEnd) {
                        ended = true;
                        break;
                    }
                    const double lowest = ray.oy + near.rise;
                    if (lowest > double(tops[near.offset]))
                        continue;
                    const int i = gridX + near.di, j = gridZ + near.dj;
                    pending[count++] = {i, j, NearGridFaces(i, j, near.t0, std::min(near.t1, tEnd), origin)};
                }
                for (size_t k = 0; k < count; ++k) {
                    const Pending& cell = pending[k];
                    if (GridFacesBlock(cell.i, cell.j, cell.faces, origin) ||
                        (HasBinned(cell.j * cellsX + cell.i) && CellBlocks(cell.j * cellsX + cell.i, origin)))
                        return true;
                }
                if (ended)
                    return false;
            }
        } else {
            for (const NearCell& near : nearCells) {
                if (near.t0 > tEnd)
                    return false;
                if (ray.dy > 0.0 && ray.oy + ray.dy * near.t0 > nearHighest)
                    break;
                const int i = gridX + near.di, j = gridZ + near.dj;
                if (i >= 0 && i < cellsX && j >= 0 && j < cellsZ && visitCell(i, j, near.t0, std::min(near.t1, tEnd)))
                    return true;
            }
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
    for (const Patch* patch : patchList) {
        if (patch && patch->mesh && ray.HitsBox(patch->bounds) && ray.IntersectMesh(patch->mesh) >= 0.0f)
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
    rayOrigin = {lanes::Broadcast(origin.x), lanes::Broadcast(origin.y), lanes::Broadcast(origin.z)};
    if (WalkBlocks(origin))
        return true;
    // The box probe costs more than the triangle test, which seldom hits these.
    for (const PatchTriangle& triangle : alwaysShadow) {
        const Corners& t = triangle.corners;
        if (RayMeetsBox(origin, across, triangle.low, triangle.high) &&
            D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &direction, nullptr, nullptr, nullptr) &&
            BoxAccepts(triangle.patch, origin))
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
