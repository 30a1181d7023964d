// The light map's ray casting over triangles binned by grid cell. The triangle test itself is
// always the platform's D3DXIntersectTri on the mesh's own vertices, so answers match a test of
// every face; only the choice of which faces to skip lives here, and it skips only faces that
// cannot report a hit (see ShadowCaster.h).
#include "terrain/ShadowCaster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "terrain/LightMapConstants.h"
#include "terrain/Patch.h"
#include "terrain/Ray.h"
#include "terrain/TerrainGrid.h"

namespace {

// How far, in world units, a hit reported for a non-grazing triangle may lie from it. The
// grazing threshold below keeps the actual rounding error a quarter of this or less.
constexpr double kHitSlack = 0.5;
// Rounding in the triangle test moves a reported hit by about 16 * FLT_EPSILON * scale / s,
// where scale bounds the coordinates and ray-to-vertex distances and s is the steepness below.
constexpr double kGrazingFactor = 128.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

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
double Length(const Vec& v)
{
    return std::sqrt(Dot(v, v));
}

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// |sine| of the angle between `direction` and the triangle's plane, as the triangle test's
// determinant sees it relative to its factors; 0 for degenerate triangles.
double Steepness(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const Vec& direction)
{
    const Vec e1 = Sub(ToVec(p1), ToVec(p0));
    const Vec e2 = Sub(ToVec(p2), ToVec(p0));
    const double scale = Length(e1) * Length(e2) * Length(direction);
    if (!(scale > 0.0))
        return 0.0;
    return std::fabs(Dot(e1, Cross(direction, e2))) / scale;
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

}  // namespace

ShadowCaster::ShadowCaster(const std::vector<Patch*>& patches, int gridWidth, int gridHeight,
                           const D3DXVECTOR3& dirToLight)
    : width(std::max(gridWidth, 0)),
      height(std::max(gridHeight, 0)),
      cellsX(std::max(gridWidth - 1, 0)),
      cellsZ(std::max(gridHeight - 1, 0)),
      direction(dirToLight),
      highest(-kInfinity),
      rayStamp(0)
{
    const size_t count = patches.size();
    bounds.resize(count);
    meshes.assign(count, nullptr);
    std::vector<std::vector<Triangle>> perPatch(count);
    for (size_t p = 0; p < count; ++p) {
        if (!patches[p])
            continue;
        bounds[p] = patches[p]->bounds;
        meshes[p] = patches[p]->mesh;
        if (meshes[p])
            ReadPatchTriangles(meshes[p], perPatch[p]);
    }
    BinTriangles(perPatch);
    MapPatchesToGridPoints(patches);
    probeStamp.assign(count, 0);
    probeAnswer.assign(count, 0);
}

void ShadowCaster::ReadPatchTriangles(ID3DXMesh* mesh, std::vector<Triangle>& out)
{
    void* vertexData = nullptr;
    if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)) || !vertexData)
        return;
    void* indexData = nullptr;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)) || !indexData) {
        mesh->UnlockVertexBuffer();
        return;
    }
    const DWORD numFaces = mesh->GetNumFaces();
    const DWORD numVertices = mesh->GetNumVertices();
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const bool wideIndices = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    const auto* vertexBytes = static_cast<const BYTE*>(vertexData);
    auto indexOf = [&](DWORD slot) -> DWORD {
        if (wideIndices)
            return static_cast<const DWORD*>(indexData)[slot];
        return static_cast<const WORD*>(indexData)[slot];
    };
    auto positionOf = [&](DWORD vertex) {
        D3DXVECTOR3 position;
        std::memcpy(&position.x, vertexBytes + static_cast<size_t>(vertex) * stride, sizeof(float) * 3);
        return position;
    };
    out.reserve(numFaces);
    for (DWORD face = 0; face < numFaces; ++face) {
        const DWORD i0 = indexOf(3 * face), i1 = indexOf(3 * face + 1), i2 = indexOf(3 * face + 2);
        // The mesh's own ray test skips such faces too.
        if (i0 >= numVertices || i1 >= numVertices || i2 >= numVertices)
            continue;
        out.push_back({positionOf(i0), positionOf(i1), positionOf(i2)});
    }
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
}

void ShadowCaster::BinTriangles(const std::vector<std::vector<Triangle>>& perPatch)
{
    const size_t count = perPatch.size();
    alwaysDown.assign(count, {});
    alwaysShadow.assign(count, {});

    // Bounds on coordinates and on ray-to-vertex distances, for the rounding estimate.
    Vec low{kInfinity, kInfinity, kInfinity};
    Vec high{-kInfinity, -kInfinity, -kInfinity};
    for (const auto& triangles : perPatch) {
        for (const Triangle& t : triangles) {
            for (const D3DXVECTOR3* p : {&t.p0, &t.p1, &t.p2}) {
                if (!IsFinite(*p))
                    continue;
                low = {std::min(low.x, double(p->x)), std::min(low.y, double(p->y)), std::min(low.z, double(p->z))};
                high = {std::max(high.x, double(p->x)), std::max(high.y, double(p->y)), std::max(high.z, double(p->z))};
            }
        }
    }
    double shadowScale = 1.0;
    if (low.x <= high.x) {
        const double largest = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                         std::fabs(high.y), std::fabs(high.z)});
        shadowScale += Length(Sub(high, low)) + largest;
    }
    const double downScale = shadowScale + kDownRayStartHeight;
    const double downLimit = kGrazingFactor * FLT_EPSILON * downScale;
    const double shadowLimit = kGrazingFactor * FLT_EPSILON * shadowScale;
    const Vec down{0.0, -1.0, 0.0};
    const Vec toLight = ToVec(direction);
    const bool shadowRaysWalk = IsFinite(direction) && (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f);
    const double halfWidth = width * 0.5;
    const double halfHeight = height * 0.5;

    struct Placement {
        int patch;
        const Triangle* triangle;
        int i0, i1, j0, j1;
    };
    std::vector<Placement> placements;
    std::vector<int> cellCounts(static_cast<size_t>(cellsX) * cellsZ, 0);
    for (size_t p = 0; p < count; ++p) {
        for (const Triangle& t : perPatch[p]) {
            const bool finite = IsFinite(t.p0) && IsFinite(t.p1) && IsFinite(t.p2);
            const double minX = std::min({double(t.p0.x), double(t.p1.x), double(t.p2.x)}) + halfWidth;
            const double maxX = std::max({double(t.p0.x), double(t.p1.x), double(t.p2.x)}) + halfWidth;
            const double minZ = std::min({double(t.p0.z), double(t.p1.z), double(t.p2.z)}) + halfHeight;
            const double maxZ = std::max({double(t.p0.z), double(t.p1.z), double(t.p2.z)}) + halfHeight;
            const bool onGrid = finite && cellsX > 0 && cellsZ > 0 && minX >= 0.0 && maxX <= width - 1 &&
                                minZ >= 0.0 && maxZ <= height - 1;
            // Off the grid the walk never looks: such a triangle is tried by every ray.
            if (!onGrid) {
                alwaysDown[p].push_back(t);
                alwaysShadow[p].push_back(t);
                continue;
            }
            if (!(Steepness(t.p0, t.p1, t.p2, down) >= downLimit))
                alwaysDown[p].push_back(t);
            if (shadowRaysWalk && !(Steepness(t.p0, t.p1, t.p2, toLight) >= shadowLimit))
                alwaysShadow[p].push_back(t);
            const int i0 = ClampedFloor(minX, 0, cellsX - 1);
            const int i1 = std::max(i0, ClampedFloor(std::ceil(maxX) - 1.0, 0, cellsX - 1));
            const int j0 = ClampedFloor(minZ, 0, cellsZ - 1);
            const int j1 = std::max(j0, ClampedFloor(std::ceil(maxZ) - 1.0, 0, cellsZ - 1));
            placements.push_back({static_cast<int>(p), &t, i0, i1, j0, j1});
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    ++cellCounts[static_cast<size_t>(j) * cellsX + i];
        }
    }

    const size_t cells = cellCounts.size();
    cellStart.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c)
        cellStart[c + 1] = cellStart[c] + cellCounts[c];
    cellTriangles.resize(static_cast<size_t>(cellStart[cells]));
    cellHighest.assign(cells, -std::numeric_limits<float>::infinity());
    std::vector<int> next(cellStart.begin(), cellStart.end() - 1);
    for (const Placement& placement : placements) {
        const Triangle& t = *placement.triangle;
        const float top = std::max({t.p0.y, t.p1.y, t.p2.y});
        highest = std::max(highest, double(top));
        for (int j = placement.j0; j <= placement.j1; ++j) {
            for (int i = placement.i0; i <= placement.i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * cellsX + i;
                cellTriangles[static_cast<size_t>(next[cell]++)] = {t, placement.patch};
                cellHighest[cell] = std::max(cellHighest[cell], top);
            }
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
    if (p < 0 || !meshes[p])
        return -1.0f;
    const D3DXVECTOR3 origin(GridToWorld(x, width), kDownRayStartHeight, GridToWorld(z, height));
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    bool found = false;
    float nearest = 0.0f;
    auto consider = [&](const Triangle& t) {
        float distance = 0.0f;
        if (D3DXIntersectTri(&t.p0, &t.p1, &t.p2, &origin, &down, nullptr, nullptr, &distance) &&
            (!found || distance < nearest)) {
            nearest = distance;
            found = true;
        }
    };
    if (cellsX > 0 && cellsZ > 0) {
        const double gridX = double(origin.x) + width * 0.5;
        const double gridZ = double(origin.z) + height * 0.5;
        const int i0 = ClampedFloor(gridX - kHitSlack, 0, cellsX - 1);
        const int i1 = ClampedFloor(gridX + kHitSlack, 0, cellsX - 1);
        const int j0 = ClampedFloor(gridZ - kHitSlack, 0, cellsZ - 1);
        const int j1 = ClampedFloor(gridZ + kHitSlack, 0, cellsZ - 1);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const size_t cell = static_cast<size_t>(j) * cellsX + i;
                for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
                    if (cellTriangles[static_cast<size_t>(k)].patch == p)
                        consider(cellTriangles[static_cast<size_t>(k)].triangle);
                }
            }
        }
    }
    for (const Triangle& t : alwaysDown[static_cast<size_t>(p)])
        consider(t);
    return found ? nearest : -1.0f;
}

bool ShadowCaster::BoxAccepts(int patch, const D3DXVECTOR3& origin)
{
    if (probeStamp[static_cast<size_t>(patch)] != rayStamp) {
        probeStamp[static_cast<size_t>(patch)] = rayStamp;
        probeAnswer[static_cast<size_t>(patch)] =
            D3DXBoxBoundProbe(&bounds[static_cast<size_t>(patch)].min, &bounds[static_cast<size_t>(patch)].max,
                              &origin, &direction) != FALSE;
    }
    return probeAnswer[static_cast<size_t>(patch)] != 0;
}

bool ShadowCaster::CellBlocks(int cell, const D3DXVECTOR3& origin)
{
    for (int k = cellStart[static_cast<size_t>(cell)]; k < cellStart[static_cast<size_t>(cell) + 1]; ++k) {
        const BinnedTriangle& entry = cellTriangles[static_cast<size_t>(k)];
        if (!BoxAccepts(entry.patch, origin))
            continue;
        const Triangle& t = entry.triangle;
        if (D3DXIntersectTri(&t.p0, &t.p1, &t.p2, &origin, &direction, nullptr, nullptr, nullptr))
            return true;
    }
    return false;
}

bool ShadowCaster::WalkBlocks(const D3DXVECTOR3& origin)
{
    if (cellTriangles.empty())
        return false;
    const double ox = double(origin.x) + width * 0.5;
    const double oz = double(origin.z) + height * 0.5;
    const double oy = origin.y;
    const double dx = direction.x, dy = direction.y, dz = direction.z;

    // Beyond tEnd the ray has left the grid, or risen above every triangle, by the slack.
    double tEnd = kInfinity;
    if (dx > 0.0)
        tEnd = std::min(tEnd, (width - 1 + kHitSlack - ox) / dx);
    else if (dx < 0.0)
        tEnd = std::min(tEnd, (-kHitSlack - ox) / dx);
    if (dz > 0.0)
        tEnd = std::min(tEnd, (height - 1 + kHitSlack - oz) / dz);
    else if (dz < 0.0)
        tEnd = std::min(tEnd, (-kHitSlack - oz) / dz);
    if (dy > 0.0)
        tEnd = std::min(tEnd, (highest + kHitSlack - oy) / dy);
    if (!(tEnd >= 0.0))
        return false;

    auto visit = [&](int i, int j, double lowestY) {
        const int cell = j * cellsX + i;
        if (lowestY > double(cellHighest[static_cast<size_t>(cell)]) + kHitSlack)
            return false;
        return CellBlocks(cell, origin);
    };

    if (dx == 0.0 && dz == 0.0) {
        const double lowestY = dy > 0.0 ? oy : -kInfinity;
        const int i0 = ClampedFloor(ox - kHitSlack, 0, cellsX - 1), i1 = ClampedFloor(ox + kHitSlack, 0, cellsX - 1);
        const int j0 = ClampedFloor(oz - kHitSlack, 0, cellsZ - 1), j1 = ClampedFloor(oz + kHitSlack, 0, cellsZ - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                if (visit(i, j, lowestY))
                    return true;
        return false;
    }

    // Walk the cell columns across the dominant horizontal axis u, nearest first; in each,
    // the rows of the other axis w that the ray passes within the slack of.
    const bool alongX = std::fabs(dx) >= std::fabs(dz);
    const double ou = alongX ? ox : oz, du = alongX ? dx : dz;
    const double ow = alongX ? oz : ox, dw = alongX ? dz : dx;
    const int cellsU = alongX ? cellsX : cellsZ, cellsW = alongX ? cellsZ : cellsX;
    const double uA = ou, uB = ou + du * tEnd;
    const int iLow = ClampedFloor(std::min(uA, uB) - kHitSlack, 0, cellsU - 1);
    const int iHigh = ClampedFloor(std::max(uA, uB) + kHitSlack, 0, cellsU - 1);
    const int step = du > 0.0 ? 1 : -1;
    const int iEnd = (du > 0.0 ? iHigh : iLow) + step;
    for (int i = du > 0.0 ? iLow : iHigh; i != iEnd; i += step) {
        const double tA = (i - kHitSlack - ou) / du;
        const double tB = (i + 1 + kHitSlack - ou) / du;
        const double t0 = std::max(0.0, std::min(tA, tB));
        const double t1 = std::min(tEnd, std::max(tA, tB));
        if (t0 > t1)
            continue;
        const double wA = ow + dw * t0, wB = ow + dw * t1;
        const double wMin = std::min(wA, wB) - kHitSlack, wMax = std::max(wA, wB) + kHitSlack;
        if (wMax < 0.0 || wMin > cellsW)
            continue;
        const int jLow = ClampedFloor(wMin, 0, cellsW - 1);
        const int jHigh = ClampedFloor(wMax, 0, cellsW - 1);
        const double lowestY = dy > 0.0 ? oy + dy * t0 : (dy < 0.0 ? oy + dy * t1 : oy);
        for (int j = jLow; j <= jHigh; ++j) {
            if (alongX ? visit(i, j, lowestY) : visit(j, i, lowestY))
                return true;
        }
    }
    return false;
}

bool ShadowCaster::BlockedByEveryPatch(const D3DXVECTOR3& origin) const
{
    const Ray ray(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    for (size_t p = 0; p < meshes.size(); ++p) {
        if (meshes[p] && ray.HitsBox(bounds[p]) && ray.IntersectMesh(meshes[p]) >= 0.0f)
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
    for (size_t p = 0; p < alwaysShadow.size(); ++p) {
        if (alwaysShadow[p].empty() || !BoxAccepts(static_cast<int>(p), origin))
            continue;
        for (const Triangle& t : alwaysShadow[p]) {
            if (D3DXIntersectTri(&t.p0, &t.p1, &t.p2, &origin, &direction, nullptr, nullptr, nullptr))
                return true;
        }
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
