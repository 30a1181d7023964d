// The shadow caster's downward rays: the ground under every grid point, from the faces that can
// report a hit there (see ShadowCaster.h).
#include "terrain/lightmap/ShadowCaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "terrain/lightmap/LightMapConstants.h"
#include "terrain/lightmap/ShadowCasterMath.h"
#include "terrain/TerrainGrid.h"
#include "threads/ThreadPool.h"

using namespace shadow_caster;

namespace {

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

}  // namespace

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

// Hits never carry NaN (a NaN distance fails the test's own check), so NaN can stand for none.
void ShadowCaster::LowerGround(int gridPoint, float distance)
{
    float& nearest = ground[static_cast<size_t>(gridPoint)];
    if (std::isnan(nearest) || distance < nearest)
        nearest = distance;
}

void ShadowCaster::CastDownwardRays(ThreadPool& pool)
{
    // A lane's worth of padding: the last four-point group of a row may reach past the grid.
    ground.assign(static_cast<size_t>(width) * height + lanes::kCount, std::numeric_limits<float>::quiet_NaN());
    // Bands of grid rows, each written by one thread; the order in which a point's candidate
    // distances arrive is the same as in one pass over all cells, and so is its nearest hit.
    const int bands = (height + kSetupBandRows - 1) / kSetupBandRows;
    pool.ForEach(bands, [&](int band) {
        CastGridDownwardRays(band * kSetupBandRows, std::min(height, (band + 1) * kSetupBandRows));
    });
    // The rest is seldom more than a few faces, and the binned faces' rays land anywhere.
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
// grid points at a time. A row's last group, which may reach into the next row, goes lane by lane
// so that no other band's ground is touched.
void ShadowCaster::CastGridDownwardRays(int rowBegin, int rowEnd)
{
    using lanes::Float4;
    using lanes::Load;
    using lanes::Mask4;
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    const Float4 startY = lanes::Broadcast(kDownRayStartHeight);
    constexpr int kLanes = lanes::kCount;
    // Lowers the ground at four grid points from `point` on where `take` is set.
    auto lower = [&](size_t point, const Mask4& take, const Float4& distance, bool wholeGroup) {
        if (!wholeGroup) {
            for (int lane = 0; lane < kLanes; ++lane) {
                if (take[lane])
                    LowerGround(static_cast<int>(point) + lane, distance[lane]);
            }
            return;
        }
        float* nearest = &ground[point];
        const Float4 current = Load(nearest);
        // NaN (no hit yet) is the one value unequal to itself.
        const Mask4 lowers = take & ((current != current) | (distance < current));
        // Vector casts keep the bits.
        const Mask4 chosen = (lowers & (Mask4)distance) | (~lowers & (Mask4)current);
        std::memcpy(nearest, &chosen, sizeof chosen);
    };
    // Cell row j has corners on grid rows j and j + 1.
    const int firstCellRow = std::max(rowBegin - 1, 0), endCellRow = std::min(rowEnd, cellsZ);
    for (int j = firstCellRow; j < endCellRow; ++j) {
        const bool ownsRow0 = j >= rowBegin, ownsRow1 = j + 1 < rowEnd;
        const Float4 z0 = lanes::Broadcast(grid.rowZ[static_cast<size_t>(j)]);
        const Float4 z1 = lanes::Broadcast(grid.rowZ[static_cast<size_t>(j) + 1]);
        const size_t row0 = static_cast<size_t>(j) * width, row1 = row0 + width;
        for (int i = 0; i < cellsX; i += kLanes) {
            const size_t first = static_cast<size_t>(j) * cellsX + i;
            const int count = std::min(kLanes, cellsX - i);
            const bool wholeGroup = i + kLanes <= cellsX;
            Mask4 wanted{};
            int any = 0;
            for (int lane = 0; lane < count; ++lane)
                any |= wanted[lane] = gridDown[first + lane];
            if (!any)
                continue;
            const Float4 x0 = Load(&grid.columnX[static_cast<size_t>(i)]);
            const Float4 x1 = Load(&grid.columnX[static_cast<size_t>(i) + 1]);
            const GridCells::CornerHeights c[kLanes] = {grid.CornersAt(i, j), grid.CornersAt(i + 1, j),
                                                        grid.CornersAt(i + 2, j), grid.CornersAt(i + 3, j)};
            const Float4 h00{c[0].h00, c[1].h00, c[2].h00, c[3].h00}, h01{c[0].h01, c[1].h01, c[2].h01, c[3].h01};
            const Float4 h10{c[0].h10, c[1].h10, c[2].h10, c[3].h10}, h11{c[0].h11, c[1].h11, c[2].h11, c[3].h11};
            // The faces in mesh order; bit 3 * face + corner of gridDown asks for a corner's ray.
            const lanes::Prepared face0 = lanes::Prepare({x0, h00, z0, x0, h01, z1, x1, h10, z0}, down);
            const lanes::Prepared face1 = lanes::Prepare({x0, h01, z1, x1, h11, z1, x1, h10, z0}, down);
            struct Corner {
                const lanes::Prepared& face;
                int bit;
                const Float4& x;
                const Float4& z;
                size_t point;
                bool owned;
            };
            const Corner corners[6] = {{face0, 0, x0, z0, row0 + i, ownsRow0},     {face0, 1, x0, z1, row1 + i, ownsRow1},
                                       {face0, 2, x1, z0, row0 + i + 1, ownsRow0}, {face1, 3, x0, z1, row1 + i, ownsRow1},
                                       {face1, 4, x1, z1, row1 + i + 1, ownsRow1}, {face1, 5, x1, z0, row0 + i + 1, ownsRow0}};
            for (const Corner& corner : corners) {
                if (!corner.owned)
                    continue;
                const Mask4 asked = (wanted & (1 << corner.bit)) != 0;
                Float4 distance;
                const Mask4 hit = lanes::Intersect(corner.face, {corner.x, startY, corner.z}, distance);
                lower(corner.point, asked & hit, distance, wholeGroup);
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
