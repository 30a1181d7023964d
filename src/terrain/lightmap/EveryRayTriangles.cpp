// The shadow caster's every-ray triangles: those whose reach is too long to bin, or that reach
// off the grid. Each is filed by where the rays that could be reported to hit it lie across the
// light, so that a ray asks only the triangles filed where its own line lies.
//
// Why that is safe: the reach bounds how far from the triangle, within the plane through its
// first corner spanned by the test's own edges, the ray's line can cross that plane when the test
// reports a hit: the reported u and v are the crossing's own but for the rounding that the reach
// measures (see TriangleHitReach.h). So such a line crosses the plane in the rectangle, in that
// plane, of the triangle's extent along two square axes of the plane, grown by the reach. Every
// shadow ray is parallel to the light, and all points of one ray's line have one place across
// the light, so the ray's origin has the place of a point of that rectangle. Seen along the light
// the rectangle is a quadrilateral, its sliver: a thin one where the plane is nearly parallel to
// the light, which is where the reach is long.
#include "terrain/lightmap/ShadowCaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "terrain/lightmap/ShadowCasterMath.h"

using namespace shadow_caster;

namespace {

// Whether the ray from `origin` along a direction whose components have the reciprocals `across`
// meets the box [low, high], worked out in double precision; a box grown by a little more than the
// rounding of the sums keeps the answer on the safe side. NaN anywhere counts as meeting it.
bool RayMeetsBox(const D3DXVECTOR3& origin, const double across[3], const double low[3], const double high[3])
{
    // Most rays start beside the box and head away from it on some axis.
    for (int axis = 0; axis < 3; ++axis) {
        const double o = (&origin.x)[axis];
        if ((o < low[axis] && !(across[axis] > 0.0)) || (o > high[axis] && !(across[axis] < 0.0)))
            return false;
    }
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

Vec Scaled(const Vec& v, double factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

Vec Plus(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The range of x over the part of the convex quadrilateral (corners in turn) with y in [ya, yb]:
// that part's corners are the quadrilateral's own within the band and the points where its sides
// cross the band's edges. False when the band misses it.
bool RangeWithinBand(const double (&x)[4], const double (&y)[4], double ya, double yb, double& xLow, double& xHigh)
{
    xLow = kInfinity;
    xHigh = -kInfinity;
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4;
        if (y[k] >= ya && y[k] <= yb) {
            xLow = std::min(xLow, x[k]);
            xHigh = std::max(xHigh, x[k]);
        }
        for (const double edge : {ya, yb}) {
            if ((y[k] < edge && y[next] > edge) || (y[k] > edge && y[next] < edge)) {
                const double crossing = x[k] + (x[next] - x[k]) * ((edge - y[k]) / (y[next] - y[k]));
                xLow = std::min(xLow, crossing);
                xHigh = std::max(xHigh, crossing);
            }
        }
    }
    return xLow <= xHigh;
}

}  // namespace

void ShadowCaster::AcrossLight(const double point[3], double across2[2]) const
{
    for (int k = 0; k < 2; ++k)
        across2[k] = point[0] * acrossAxes[k][0] + point[1] * acrossAxes[k][1] + point[2] * acrossAxes[k][2];
}

bool ShadowCaster::SliverOf(const PatchTriangle& triangle, Sliver& sliver) const
{
    const Corners& t = triangle.corners;
    if (!std::isfinite(triangle.reach) || !IsFinite(*t.p0) || !IsFinite(*t.p1) || !IsFinite(*t.p2))
        return false;
    // The test's own edges, rounded as it rounds them.
    const D3DXVECTOR3 edge1(t.p1->x - t.p0->x, t.p1->y - t.p0->y, t.p1->z - t.p0->z);
    const D3DXVECTOR3 edge2(t.p2->x - t.p0->x, t.p2->y - t.p0->y, t.p2->z - t.p0->z);
    if (!IsFinite(edge1) || !IsFinite(edge2))
        return false;
    const Vec p0 = ToVec(*t.p0), e1 = ToVec(edge1), e2 = ToVec(edge2);
    const Vec normal = Cross(e1, e2);
    const double normalLength = std::sqrt(Dot(normal, normal));
    if (!(normalLength > 0.0) || !std::isfinite(normalLength))
        return false;
    const Vec unitNormal = Scaled(normal, 1.0 / normalLength);
    // The plane's axes: along the light's own slant in the plane where it has one, else along e1.
    const Vec light = ToVec(direction);
    Vec along = Sub(light, Scaled(unitNormal, Dot(light, unitNormal)));
    double alongLength = std::sqrt(Dot(along, along));
    if (!(alongLength > 1e-6 * std::sqrt(Dot(light, light)))) {
        along = e1;
        alongLength = std::sqrt(Dot(e1, e1));
    }
    if (!(alongLength > 0.0) || !std::isfinite(alongLength))
        return false;
    const Vec a = Scaled(along, 1.0 / alongLength);
    const Vec b = Cross(unitNormal, a);
    const double grow = triangle.reach * kClearanceSpare;
    const double aLow = std::min({0.0, Dot(a, e1), Dot(a, e2)}) - grow, aHigh = std::max({0.0, Dot(a, e1), Dot(a, e2)}) + grow;
    const double bLow = std::min({0.0, Dot(b, e1), Dot(b, e2)}) - grow, bHigh = std::max({0.0, Dot(b, e1), Dot(b, e2)}) + grow;
    const double rectangle[4][2] = {{aLow, bLow}, {aHigh, bLow}, {aHigh, bHigh}, {aLow, bHigh}};
    double size = 0.0;
    for (int k = 0; k < 4; ++k) {
        const Vec corner = Plus(p0, Plus(Scaled(a, rectangle[k][0]), Scaled(b, rectangle[k][1])));
        const double point[3] = {corner.x, corner.y, corner.z};
        double place[2];
        AcrossLight(point, place);
        sliver.x[k] = place[0];
        sliver.y[k] = place[1];
        size = std::max({size, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z), std::fabs(place[0]),
                         std::fabs(place[1])});
    }
    if (!std::isfinite(size))
        return false;
    // Far wider than the rounding of these sums and of the ray's place; also wider than the
    // place's drift along a ray from as far out as originBound, the axes being square to the
    // light only to within the rounding.
    sliver.spare = 1e-9 * (1.0 + acrossGrid.originBound + size);
    return true;
}

int ShadowCaster::AcrossCell(double place, int axis) const
{
    return ClampedFloor((place - acrossGrid.low[axis]) * acrossGrid.perCell[axis], 0, acrossGrid.side - 1);
}

// A place p of the sliver (taken spare wider) lies in row AcrossCell(p.y) between those of the
// sliver's lowest and highest y, since AcrossCell is made of steps that never reverse an order
// (subtracting a number, multiplying by one not below 0, each rounded; flooring; clamping). The y
// that fall in row r lie within a cell of low + r / perCell, rounding and all, or anywhere beyond
// the grid's edge for the first and last rows: p.x then lies in the sliver's x range over that
// band, and its column follows in the same way.
template <typename Visit>
void ShadowCaster::EachAcrossCell(const Sliver& sliver, Visit&& visit) const
{
    const AcrossGrid& grid = acrossGrid;
    const double spare = sliver.spare;
    const double yLow = *std::min_element(sliver.y, sliver.y + 4) - spare;
    const double yHigh = *std::max_element(sliver.y, sliver.y + 4) + spare;
    const int rowLow = AcrossCell(yLow, 1), rowHigh = AcrossCell(yHigh, 1);
    for (int row = rowLow; row <= rowHigh; ++row) {
        double ya = yLow, yb = yHigh;
        if (grid.perCell[1] > 0.0) {
            if (row > 0)
                ya = std::max(ya, grid.low[1] + (row - 1) / grid.perCell[1]);
            if (row < grid.side - 1)
                yb = std::min(yb, grid.low[1] + (row + 2) / grid.perCell[1]);
        }
        double xLow = 0.0, xHigh = 0.0;
        if (!RangeWithinBand(sliver.x, sliver.y, ya - spare, yb + spare, xLow, xHigh))
            continue;
        const int columnLow = AcrossCell(xLow - spare, 0), columnHigh = AcrossCell(xHigh + spare, 0);
        for (int column = columnLow; column <= columnHigh; ++column)
            visit(static_cast<size_t>(row) * static_cast<size_t>(grid.side) + static_cast<size_t>(column));
    }
}

void ShadowCaster::FileEveryRayTriangles()
{
    AcrossGrid& grid = acrossGrid;
    grid.unbounded.clear();
    grid.triangles.clear();
    // Two unit directions square to the light, from the axis it is least along.
    const double d[3] = {direction.x, direction.y, direction.z};
    int least = 0;
    for (int axis = 1; axis < 3; ++axis)
        least = std::fabs(d[axis]) < std::fabs(d[least]) ? axis : least;
    const double unit[3] = {least == 0 ? 1.0 : 0.0, least == 1 ? 1.0 : 0.0, least == 2 ? 1.0 : 0.0};
    const auto cross = [](const double u[3], const double v[3], double out[3]) {
        out[0] = u[1] * v[2] - u[2] * v[1];
        out[1] = u[2] * v[0] - u[0] * v[2];
        out[2] = u[0] * v[1] - u[1] * v[0];
    };
    cross(d, unit, acrossAxes[0]);
    cross(d, acrossAxes[0], acrossAxes[1]);
    for (double(&axis)[3] : acrossAxes) {
        const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (double& component : axis)
            component = length > 0.0 ? component / length : 0.0;
    }
    // Rays from the grid start within the coordinates' bound; others ask every triangle.
    grid.originBound = 2.0 * shadowScale + 1.0;

    std::vector<Sliver> slivers(alwaysShadow.size());
    std::vector<int> filed;
    double low[2] = {kInfinity, kInfinity}, high[2] = {-kInfinity, -kInfinity};
    for (size_t k = 0; k < alwaysShadow.size(); ++k) {
        Sliver& sliver = slivers[k];
        if (!SliverOf(alwaysShadow[k], sliver)) {
            grid.unbounded.push_back(static_cast<int>(k));
            continue;
        }
        filed.push_back(static_cast<int>(k));
        low[0] = std::min(low[0], *std::min_element(sliver.x, sliver.x + 4));
        high[0] = std::max(high[0], *std::max_element(sliver.x, sliver.x + 4));
        low[1] = std::min(low[1], *std::min_element(sliver.y, sliver.y + 4));
        high[1] = std::max(high[1], *std::max_element(sliver.y, sliver.y + 4));
    }
    // The grid spans the slivers where the grid's rays start, within the patches' boxes (a
    // step wider); other places go to its edge cells.
    double startLow[2] = {kInfinity, kInfinity}, startHigh[2] = {-kInfinity, -kInfinity};
    for (const AABB& box : bounds) {
        for (int corner = 0; corner < 8; ++corner) {
            const double point[3] = {(corner & 1 ? double(box.max.x) : double(box.min.x)) + (corner & 1 ? 1.0 : -1.0),
                                     (corner & 2 ? double(box.max.y) : double(box.min.y)) + (corner & 2 ? 1.0 : -1.0),
                                     (corner & 4 ? double(box.max.z) : double(box.min.z)) + (corner & 4 ? 1.0 : -1.0)};
            double place[2];
            AcrossLight(point, place);
            for (int k = 0; k < 2; ++k) {
                startLow[k] = std::min(startLow[k], place[k]);
                startHigh[k] = std::max(startHigh[k], place[k]);
            }
        }
    }
    const double reachable = 2.0 * grid.originBound;
    double extent = 0.0;
    for (int k = 0; k < 2; ++k) {
        low[k] = std::max({low[k], startLow[k], -reachable});
        high[k] = std::min({high[k], startHigh[k], reachable});
        extent = std::max(extent, high[k] - low[k]);
    }
    const bool spread = !filed.empty() && low[0] < high[0] && low[1] < high[1];
    int side = spread ? static_cast<int>(std::clamp(std::ceil(extent / kAcrossCellSize), 1.0, double(kMaxAcrossCells))) : 1;
    // Coarser while the lists would grow far beyond the triangles, as when many slivers are wide.
    const size_t budget = std::max<size_t>(kAcrossEntriesPerTriangle * filed.size(), kMinAcrossEntries);
    for (;; side = std::max(1, side / 2)) {
        grid.side = side;
        for (int k = 0; k < 2; ++k) {
            grid.low[k] = spread ? low[k] : 0.0;
            grid.perCell[k] = spread ? side / (high[k] - low[k]) : 0.0;
        }
        size_t entries = 0;
        for (int k : filed)
            EachAcrossCell(slivers[static_cast<size_t>(k)], [&](size_t) { ++entries; });
        if (side == 1 || entries <= budget)
            break;
    }
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    grid.cellStart.assign(cells + 1, 0);
    for (int k : filed)
        EachAcrossCell(slivers[static_cast<size_t>(k)], [&](size_t cell) { ++grid.cellStart[cell + 1]; });
    for (size_t c = 0; c < cells; ++c)
        grid.cellStart[c + 1] += grid.cellStart[c];
    grid.triangles.resize(static_cast<size_t>(grid.cellStart[cells]));
    std::vector<int> next(grid.cellStart.begin(), grid.cellStart.end() - 1);
    for (int k : filed)
        EachAcrossCell(slivers[static_cast<size_t>(k)],
                       [&](size_t cell) { grid.triangles[static_cast<size_t>(next[cell]++)] = k; });
}

bool ShadowCaster::EveryRayTriangleBlocks(const PatchTriangle& triangle, const D3DXVECTOR3& origin,
                                          RayState& rays) const
{
    const Corners& t = triangle.corners;
    return RayMeetsBox(origin, across, triangle.low, triangle.high) &&
           D3DXIntersectTri(t.p0, t.p1, t.p2, &origin, &direction, nullptr, nullptr, nullptr) &&
           BoxAccepts(triangle.patch, origin, rays);
}

bool ShadowCaster::EveryRayTrianglesBlock(const D3DXVECTOR3& origin, RayState& rays) const
{
    if (alwaysShadow.empty())
        return false;
    const double point[3] = {origin.x, origin.y, origin.z};
    double place[2];
    AcrossLight(point, place);
    const double bound = acrossGrid.originBound;
    if (!(std::fabs(point[0]) <= bound && std::fabs(point[1]) <= bound && std::fabs(point[2]) <= bound) ||
        !std::isfinite(place[0]) || !std::isfinite(place[1])) {
        for (const PatchTriangle& triangle : alwaysShadow)
            if (EveryRayTriangleBlocks(triangle, origin, rays))
                return true;
        return false;
    }
    const size_t cell = static_cast<size_t>(AcrossCell(place[1], 1)) * static_cast<size_t>(acrossGrid.side) +
                        static_cast<size_t>(AcrossCell(place[0], 0));
    for (int k = acrossGrid.cellStart[cell]; k < acrossGrid.cellStart[cell + 1]; ++k)
        if (EveryRayTriangleBlocks(alwaysShadow[static_cast<size_t>(acrossGrid.triangles[static_cast<size_t>(k)])],
                                   origin, rays))
            return true;
    for (int k : acrossGrid.unbounded)
        if (EveryRayTriangleBlocks(alwaysShadow[static_cast<size_t>(k)], origin, rays))
            return true;
    return false;
}
