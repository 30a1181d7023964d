// The light map's ray casting over triangles binned by grid cell. Every triangle test is the
// platform's, on the mesh's own vertices, so answers match a test of every face; only the choice
// of which faces to skip lives here, and it skips only faces that cannot report a hit (see
// ShadowCaster.h).
#include "terrain/ShadowCaster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// How far from a triangle a hit reported for a ray along a direction may lie, or `enough` when
// that bound is no more than `enough`: most triangles need no more than that, which spares them a
// square root and a division. `facing` is |direction . (e1 x e2)|, `edges` is |e1|^2 |e2|^2 and
// `length2` is |direction|^2. Infinite for a ray parallel to the triangle's plane or a degenerate
// triangle.
double ErrorReach(double facing, double edges, double length2, double scale, double enough)
{
    if (!(facing > 0.0))
        return kInfinity;
    const double factor = kErrorFactor * FLT_EPSILON * scale;
    const double lengths2 = edges * length2;
    if (factor * factor * lengths2 <= enough * enough * facing * facing)
        return enough;
    const double lengths = std::sqrt(lengths2);
    if (!(lengths > 0.0))
        return kInfinity;
    return factor * lengths / facing;
}

// A triangle's corners seen from above, in grid coordinates.
struct Corners2D {
    double x0, z0, x1, z1, x2, z2;
};

// floor(value) clamped to [low, high]; NaN gives low.
int ClampedFloor(double value, int low, int high)
{
    if (!(value >= low))
        return low;
    if (value >= high)
        return high;
    return static_cast<int>(std::floor(value));
}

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
        // |point| / |e| is the point's distance from the edge's line; a thousandth more for the
        // rounding of these sums.
        if (std::fabs(point) > reach * 1.001 * std::sqrt(ex * ex + ez * ez))
            return true;
    }
    return false;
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
    MapPatchesToGridPoints(patches);
    BinTriangles();
    CastDownwardRays();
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
    cellFill.swap(other.cellFill);
    cellTop.swap(other.cellTop);
    blockTop.swap(other.blockTop);
    aheadTop.swap(other.aheadTop);
    ground.swap(other.ground);
    placements.swap(other.placements);
    corners.swap(other.corners);
    for (size_t c = 0; c < entries.coordinate.size(); ++c)
        entries.coordinate[c].swap(other.entries.coordinate[c]);
    entries.patch.swap(other.entries.patch);
    entries.downCorners.swap(other.entries.downCorners);
}

// The padding lets a lane group start at any entry: lanes past the end read zeros and are masked.
void ShadowCaster::Entries::Resize(size_t count)
{
    const size_t padded = count + TriangleLanes::kLanes;
    for (std::vector<float>& column : coordinate)
        column.assign(padded, 0.0f);
    patch.assign(padded, -1);
    downCorners.assign(padded, 0);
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
    downPairs.clear();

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
    const Vec toLight = ToVec(direction);
    const double lightLength2 = Dot(toLight, toLight);
    const double halfWidth = width * 0.5;
    const double halfHeight = height * 0.5;

    placements.clear();
    placements.reserve(trianglePatch.size());
    std::vector<int>& cellCounts = cellFill;
    cellCounts.assign(static_cast<size_t>(cellsX) * cellsZ, 0);
    // The scalar tests read corners from here rather than through the index buffers.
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
        const Vec normal = Cross(e1, e2);
        const double edges = Dot(e1, e1) * Dot(e2, e2);
        const double downReach =
            finite ? ErrorReach(std::fabs(normal.y), edges, 1.0, downScale, kDownEnough) : kInfinity;
        const double shadowReach =
            finite ? ErrorReach(std::fabs(Dot(toLight, normal)), edges, lightLength2, shadowScale, kBinSlack)
                   : kInfinity;
        const bool downListed = downReach <= kMaxDownReach;
        if (!downListed)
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
        const std::uint8_t downCorners =
            downListed ? ListDownwardRays(static_cast<int>(index), t, downReach, binnable) : 0;
        if (!binnable) {
            alwaysShadow.push_back(static_cast<int>(index));
            continue;
        }
        const int i0 = ClampedFloor(minX, 0, cellsX - 1);
        const int i1 = std::max(i0, ClampedFloor(std::ceil(maxX) - 1.0, 0, cellsX - 1));
        const int j0 = ClampedFloor(minZ, 0, cellsZ - 1);
        const int j1 = std::max(j0, ClampedFloor(std::ceil(maxZ) - 1.0, 0, cellsZ - 1));
        const Placement placement{static_cast<int>(index),
                                  static_cast<std::uint16_t>(i0),
                                  static_cast<std::uint16_t>(i1),
                                  static_cast<std::uint16_t>(j0),
                                  static_cast<std::uint16_t>(j1),
                                  static_cast<float>(std::max({p0.y, p1.y, p2.y}) + shadowReach),
                                  downCorners};
        for (int j = placement.j0; j <= placement.j1; ++j)
            for (int i = placement.i0; i <= placement.i1; ++i)
                ++cellCounts[static_cast<size_t>(j) * cellsX + i];
        placements.push_back(placement);
    }

    const size_t cells = cellCounts.size();
    cellStart.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c)
        cellStart[c + 1] = cellStart[c] + cellCounts[c];
    entries.Resize(static_cast<size_t>(cellStart[cells]));
    cellTop.assign(cells, -std::numeric_limits<float>::infinity());
    std::vector<int>& next = cellFill;
    std::copy(cellStart.begin(), cellStart.end() - 1, next.begin());
    for (const Placement& placement : placements) {
        const Corners& t = corners[static_cast<size_t>(placement.triangle)];
        const D3DXVECTOR3* points[3] = {t.p0, t.p1, t.p2};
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
                entries.patch[entry] = trianglePatch[static_cast<size_t>(placement.triangle)];
                entries.downCorners[entry] = downCorners;
                downCorners = 0;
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

int ShadowCaster::GridPointAt(const D3DXVECTOR3& corner) const
{
    const double x = double(corner.x) + width * 0.5, z = double(corner.z) + height * 0.5;
    if (!(x >= 0.0 && x < width && z >= 0.0 && z < height))
        return -1;
    const int gx = static_cast<int>(x), gz = static_cast<int>(z);
    const float worldX = GridToWorld(gx, width), worldZ = GridToWorld(gz, height);
    // To the bit, signed zeros included: the ray's origin is the grid point's, not the corner's.
    if (std::memcmp(&worldX, &corner.x, sizeof worldX) != 0 || std::memcmp(&worldZ, &corner.z, sizeof worldZ) != 0)
        return -1;
    return gz * width + gx;
}

std::uint8_t ShadowCaster::ListDownwardRays(int triangle, const Corners& t, double reach, bool inCornerPass)
{
    const int patch = trianglePatch[static_cast<size_t>(triangle)];
    const D3DXVECTOR3* points[3] = {t.p0, t.p1, t.p2};
    int cornerPoints[3];
    std::uint8_t mask = 0;
    for (int k = 0; k < 3; ++k) {
        cornerPoints[k] = GridPointAt(*points[k]);
        if (inCornerPass && cornerPoints[k] >= 0)
            mask |= static_cast<std::uint8_t>(1u << k);
    }
    const double halfWidth = width * 0.5, halfHeight = height * 0.5;
    const Corners2D outline{t.p0->x + halfWidth, t.p0->z + halfHeight, t.p1->x + halfWidth,
                            t.p1->z + halfHeight, t.p2->x + halfWidth, t.p2->z + halfHeight};
    const int x0 = ClampedFloor(std::ceil(std::min({outline.x0, outline.x1, outline.x2}) - reach), 0, width);
    const int x1 = ClampedFloor(std::max({outline.x0, outline.x1, outline.x2}) + reach, -1, width - 1);
    const int z0 = ClampedFloor(std::ceil(std::min({outline.z0, outline.z1, outline.z2}) - reach), 0, height);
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
                downPairs.push_back({triangle, point});
        }
    }
    // A corner ray on another patch's ground never looks at this triangle.
    for (int k = 0; k < 3; ++k) {
        if (mask & (1u << k) && patchUnder[static_cast<size_t>(cornerPoints[k])] != patch)
            mask &= static_cast<std::uint8_t>(~(1u << k));
    }
    return mask;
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
    ground.assign(static_cast<size_t>(width) * height, std::numeric_limits<float>::quiet_NaN());
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    const float halfWidth = static_cast<float>(width) * 0.5f, halfHeight = static_cast<float>(height) * 0.5f;

    // Every triangle against the rays through its own corners, four triangles at a time; a
    // corner's mask bit says it stands exactly on a grid point of the triangle's own patch.
    const size_t count = entries.patch.size() - TriangleLanes::kLanes;
    TriangleLanes lanes;
    PointLanes origins;
    origins.SetAll(D3DXVECTOR3(0.0f, kDownRayStartHeight, 0.0f));
    for (size_t first = 0; first < count; first += TriangleLanes::kLanes) {
        const std::uint8_t* masks = &entries.downCorners[first];
        if ((masks[0] | masks[1] | masks[2] | masks[3]) == 0)
            continue;
        float* columns[9] = {lanes.p0x, lanes.p0y, lanes.p0z, lanes.p1x, lanes.p1y,
                             lanes.p1z, lanes.p2x, lanes.p2y, lanes.p2z};
        for (size_t c = 0; c < 9; ++c)
            std::memcpy(columns[c], &entries.coordinate[c][first], sizeof lanes.p0x);
        for (int corner = 0; corner < 3; ++corner) {
            unsigned wanted = 0;
            for (int lane = 0; lane < TriangleLanes::kLanes; ++lane)
                wanted |= ((masks[lane] >> corner) & 1u) << lane;
            if (!wanted)
                continue;
            std::memcpy(origins.x, columns[3 * corner], sizeof origins.x);
            std::memcpy(origins.z, columns[3 * corner + 2], sizeof origins.z);
            float distance[TriangleLanes::kLanes];
            const unsigned hits = wanted & IntersectTriLanes(lanes, TriangleLanes::kLanes, origins, down, distance);
            for (int lane = 0; lane < TriangleLanes::kLanes; ++lane) {
                if (!((hits >> lane) & 1u))
                    continue;
                const int x = static_cast<int>(origins.x[lane] + halfWidth);
                const int z = static_cast<int>(origins.z[lane] + halfHeight);
                LowerGround(z * width + x, distance[lane]);
            }
        }
    }

    auto cast = [&](int triangle, int point) {
        const Corners& t = corners[static_cast<size_t>(triangle)];
        const D3DXVECTOR3 origin(GridToWorld(point % width, width), kDownRayStartHeight,
                                 GridToWorld(point / width, height));
        float distance = 0.0f;
        if (t.p0 && D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &down, nullptr, nullptr, &distance))
            LowerGround(point, distance);
    };
    for (const DownPair& pair : downPairs)
        cast(pair.triangle, pair.gridPoint);
    for (size_t point = 0; point < patchUnder.size(); ++point) {
        const int patch = patchUnder[point];
        if (patch < 0)
            continue;
        for (int triangle : alwaysDown[static_cast<size_t>(patch)])
            cast(triangle, static_cast<int>(point));
    }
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

bool ShadowCaster::CellBlocks(int cell, const D3DXVECTOR3& origin)
{
    const int end = cellStart[static_cast<size_t>(cell) + 1];
    for (int first = cellStart[static_cast<size_t>(cell)]; first < end; first += TriangleLanes::kLanes) {
        const int count = std::min(end - first, TriangleLanes::kLanes);
        unsigned accepted = 0;
        for (int lane = 0; lane < count; ++lane) {
            if (BoxAccepts(entries.patch[static_cast<size_t>(first + lane)], origin))
                accepted |= 1u << lane;
        }
        if (!accepted)
            continue;
        TriangleLanes lanes;
        float* columns[9] = {lanes.p0x, lanes.p0y, lanes.p0z, lanes.p1x, lanes.p1y,
                             lanes.p1z, lanes.p2x, lanes.p2y, lanes.p2z};
        for (size_t c = 0; c < 9; ++c)
            std::memcpy(columns[c], &entries.coordinate[c][static_cast<size_t>(first)], sizeof lanes.p0x);
        float distance[TriangleLanes::kLanes];
        if (accepted & IntersectTriLanes(lanes, count, rayOrigin, direction, distance))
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
    if (cellStart.empty() || cellStart.back() == 0)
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
    rayOrigin.SetAll(origin);
    if (WalkBlocks(origin))
        return true;
    for (int index : alwaysShadow) {
        const Corners& t = corners[static_cast<size_t>(index)];
        if (t.p0 && BoxAccepts(trianglePatch[static_cast<size_t>(index)], origin) &&
            D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &direction, nullptr, nullptr, nullptr))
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
