// The shadow caster's bins: which faces are read from grid cells, and the cell-by-cell lists
// of every other face, with the tops that let a ray pass over a cell.
#include "terrain/lightmap/ShadowCaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "terrain/lightmap/ShadowCasterMath.h"
#include "terrain/lightmap/TriangleHitReach.h"
#include "threads/ThreadPool.h"

using namespace shadow_caster;

void ShadowCaster::BinTriangles(ThreadPool& pool)
{
    alwaysDown.assign(views.size(), {});
    alwaysShadow.clear();
    downPairs.clear();
    placements.clear();
    // Counts of each cell's binned triangles first, at cellStart[c + 1]; FillBins makes them starts.
    cellStart.assign(static_cast<size_t>(cellsX) * cellsZ + 1, 0);
    // The tops live in a frame of cells that are never under a ray, wide enough to hold every
    // cell a near list can name: the walk from any grid point reads them without bounds checks.
    framedStride = cellsX + 2 * kFrame;
    framedTop.assign((static_cast<size_t>(cellsZ) + 2 * kFrame) * framedStride, -std::numeric_limits<float>::infinity());

    SortGridFaces(pool);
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
    DoneWith(placements);
    FileEveryRayTriangles();

    blockTop.assign(static_cast<size_t>(blocksX) * blocksZ, -std::numeric_limits<float>::infinity());
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            float& block = blockTop[static_cast<size_t>(j / kBlockSize) * blocksX + i / kBlockSize];
            block = std::max(block, framedTop[FramedCell(i, j)]);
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
// each normal is (-sx, 1, -sz) for its plane's slopes (see NearGridFaces), so the reaches come
// without a cross product.
void ShadowCaster::SortGridFaces(ThreadPool& pool)
{
    const size_t cells = static_cast<size_t>(cellsX) * cellsZ;
    walkCells.resize(cells);
    if (castsDownwardRays)
        gridDown.assign(cells + GridCells::kPadding, 0);
    // Each band of cell rows settles its own cells and lists the faces that go to the bins; the
    // bins are then filled band after band, so in the order of one pass over all cells.
    const int bands = (cellsZ + kSetupBandRows - 1) / kSetupBandRows;
    std::vector<std::vector<BinnedFace>> binned(static_cast<size_t>(bands));
    pool.ForEach(bands, [&](int band) {
        const int rowBegin = band * kSetupBandRows, rowEnd = std::min(cellsZ, rowBegin + kSetupBandRows);
        MeasureGridFaces(rowBegin, rowEnd);
        SettleGridFaces(rowBegin, rowEnd, binned[static_cast<size_t>(band)]);
    });
    for (const std::vector<BinnedFace>& faces : binned) {
        for (const BinnedFace& face : faces) {
            const int patch = grid.patch[face.cell];
            const GridCells::MeshView& view = views[static_cast<size_t>(patch)];
            const int i = static_cast<int>(face.cell % static_cast<size_t>(cellsX));
            const int j = static_cast<int>(face.cell / static_cast<size_t>(cellsX));
            const size_t localCell = static_cast<size_t>(j - view.z0) * static_cast<size_t>(view.x1 - view.x0) +
                                     static_cast<size_t>(i - view.x0);
            Corners t{};
            if (CornersOf(view, 2 * localCell + static_cast<size_t>(face.face), t))
                BinTriangle(patch, t);
        }
    }
}

void ShadowCaster::SettleGridFaces(int rowBegin, int rowEnd, std::vector<BinnedFace>& binned)
{
    for (int j = rowBegin; j < rowEnd; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            const size_t cell = static_cast<size_t>(j) * cellsX + i;
            const int patch = grid.patch[cell];
            walkCells[cell].patch = static_cast<std::int16_t>(patch);
            if (patch < 0)
                continue;
            const unsigned walkRead = walkCells[cell].faces;
            for (int face = 0; face < 2; ++face)
                if (!(walkRead & (1u << face)))
                    binned.push_back({cell, face});
            if (!castsDownwardRays)
                continue;
            // Which corners stand on the face's own patch, in mesh order; a corner ray on another
            // patch's ground never looks at the face.
            const size_t point = static_cast<size_t>(j) * width + i;
            const unsigned on00 = patchUnder[point] == patch, on10 = patchUnder[point + 1] == patch;
            const unsigned on01 = patchUnder[point + width] == patch, on11 = patchUnder[point + width + 1] == patch;
            const unsigned ownCorners = (walkRead & 1u ? on00 | on01 << 1 | on10 << 2 : 0u) |
                                        (walkRead & 2u ? (on01 | on11 << 1 | on10 << 2) << 3 : 0u);
            gridDown[cell] |= static_cast<std::uint8_t>(ownCorners);
        }
    }
}

void ShadowCaster::MeasureGridFaces(int rowBegin, int rowEnd)
{
    const double lx = direction.x, ly = direction.y, lz = direction.z;
    const double lightLength2 = lx * lx + ly * ly + lz * lz;
    const double shadowFactor2 = ErrorReachSquared(1.0, 1.0, lightLength2, shadowScale);
    const double downFactor2 = ErrorReachSquared(1.0, 1.0, 1.0, downScale);
    // The grid's x and z are those of its points, as the downward rays' origins are.
    const bool flatGrid = width <= kMaxFlatAcross && height <= kMaxFlatAcross;

    // First every face's numbers, without a branch, so the divisions of many faces overlap; a face
    // SortGridFaces finds not simple ignores them. The reach wants sqrt(edges); the mean of the two
    // factors bounds it from above without a root, and the faces' gentle slopes keep it close.
    const double shadowFactor = std::sqrt(shadowFactor2);
    // Plain pointers: stores through them cannot alias the vectors' own, which stay in registers.
    const int* holders = grid.patch.data();
    WalkCell* records = walkCells.data();
    // Both faces of a cell side by side, lane 0 the first and lane 1 the second.
    typedef double Double2 __attribute__((vector_size(16)));
    typedef long long Mask2 __attribute__((vector_size(16)));
    const auto abs2 = [](const Double2& v) { return v < 0.0 ? -v : v; };
    const auto max2 = [](const Double2& a, const Double2& b) { return a > b ? a : b; };
    for (int j = rowBegin; j < rowEnd; ++j) {
        float* tops = &framedTop[FramedCell(0, j)];
        for (int i = 0; i < cellsX; ++i) {
            const size_t cell = static_cast<size_t>(j) * cellsX + i;
            const GridCells::CornerHeights heights = grid.CornersAt(i, j);
            const double h00 = heights.h00, h01 = heights.h01, h10 = heights.h10, h11 = heights.h11;
            const Double2 sx{h10 - h00, h11 - h01}, sz{h01 - h00, h11 - h10};
            const Double2 e1 = Double2{1.0, 1.0} + Double2{sz[0], sx[1]} * Double2{sz[0], sx[1]};
            const Double2 e2 = Double2{1.0, 2.0} + Double2{sx[0], h10 - h01} * Double2{sx[0], h10 - h01};
            const Double2 top = max2(max2(Double2{h00, h01}, Double2{h01, h11}), Double2{h10, h10});
            const Double2 edges = e1 * e2;
            const Double2 facing = abs2(ly - lx * sx - lz * sz);
            // Seen from above the faces' edges are (0, 1) and (1, 0), then (1, 0) and (1, -1): the
            // downward reach of a face whose heights cannot change the verdict (see BinTriangle).
            const double lowestHeight = std::min({h00, h01, h10, h11}), highestHeight = std::max({h00, h01, h10, h11});
            const bool flat = flatGrid && lowestHeight >= -kMaxFlatHeight && highestHeight <= kMaxFlatHeight;
            const Double2 downEdges = flat ? Double2{1.0, 2.0} : edges;
            // A hit's crossing lies within reach * max(|e1 across| / |e1|, |e2 across| / |e2|) of the
            // face seen from above (TriangleHitReach.h); seen from above the edges are 1, 1, then
            // 1 and sqrt(2) long, so the square of that times facing^2 / factor^2 is the larger of
            // these. A steep face is then nearly as easy to place as a flat one.
            const Double2 acrossEdges = max2(e2, Double2{1.0, 2.0} * e1);
            // NaN heights fail every comparison here and send the face to the bins.
            const Mask2 small = (shadowFactor2 * acrossEdges <= kBinSlack * kBinSlack * facing * facing) &
                                (downFactor2 * downEdges < 0.25);
            const Double2 reach = shadowFactor * 0.5 * (e1 + e2) / facing * kClearanceSpare;
            // The vertical clearance beyond which the ray is further than the reach from the face's
            // plane: reach * |n| / |n.y|, with n.y = 1.
            const Double2 slope2 = 1.0 + sx * sx + sz * sz;
            const Double2 margin = reach * reach * slope2, highest = top + reach;
            WalkCell& record = records[cell];
            // Only a grid patch's cells are read by the walk; the cell's top starts from their faces.
            record.faces = holders[cell] < 0 ? 0 : static_cast<std::uint8_t>((small[0] ? 1u : 0u) | (small[1] ? 2u : 0u));
            float cellHighest = tops[i];
            for (int face = 0; face < 2; ++face) {
                record.margin[face] = RoundedUp(margin[face]);
                if (record.faces & (1u << face))
                    cellHighest = std::max(cellHighest, RoundedUp(highest[face]));
            }
            tops[i] = cellHighest;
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
    // Where the heights cannot change a downward ray's verdict (DownwardHitIgnoresHeight), a
    // downward ray meets the triangle exactly when it meets the triangle flattened to height 0,
    // whose reach is that of the edges seen from above: the flattened test reads the same u and
    // v, and, from a start height of 1, its distance is det / det, so it reports every hit the
    // real one does. A steep face is then as easy to place as a flat one.
    const bool flat = DownwardHitIgnoresHeight(*t.p0) && DownwardHitIgnoresHeight(*t.p1) &&
                      DownwardHitIgnoresHeight(*t.p2) && width <= kMaxFlatAcross && height <= kMaxFlatAcross;
    const double downEdges = flat ? (e1.x * e1.x + e1.z * e1.z) * (e2.x * e2.x + e2.z * e2.z) : edges;
    const double downReach =
        finite ? ErrorReach(std::fabs(normal.y), downEdges, 1.0, downScale, kDownEnough) : kInfinity;
    const double shadowReach =
        finite ? ErrorReach(std::fabs(Dot(toLight, normal)), edges, Dot(toLight, toLight), shadowScale, kBinSlack)
               : kInfinity;
    // How far from the triangle seen from above a hit's crossing can lie (TriangleHitReach.h): a
    // steep edge's error is mostly up or down.
    const double across1 = e1.x * e1.x + e1.z * e1.z, across2 = e2.x * e2.x + e2.z * e2.z;
    const double acrossShare = std::sqrt(std::max(across1 / Dot(e1, e1), across2 / Dot(e2, e2)));
    const double acrossReach = acrossShare <= 1.0 ? shadowReach * acrossShare : shadowReach;
    const bool downListed = downReach <= kMaxDownReach;
    if (!downListed)
        alwaysDown[static_cast<size_t>(patch)].push_back(t);

    const double grow = std::max(0.0, acrossReach - kBinSlack);
    const double minX = std::min({p0.x, p1.x, p2.x}) + halfWidth - grow;
    const double maxX = std::max({p0.x, p1.x, p2.x}) + halfWidth + grow;
    const double minZ = std::min({p0.z, p1.z, p2.z}) + halfHeight - grow;
    const double maxZ = std::max({p0.z, p1.z, p2.z}) + halfHeight + grow;
    // Off the grid the walk never looks, and a reach this long would fill too many cells: such a
    // triangle is tried by every ray.
    const bool binnable = acrossReach <= kMaxBinReach && cellsX > 0 && cellsZ > 0 && cellsX <= kMaxCells &&
                          cellsZ <= kMaxCells && minX >= 0.0 && maxX <= cellsX && minZ >= 0.0 && maxZ <= cellsZ;
    const std::uint8_t downCorners = downListed ? ListDownwardRays(patch, t, downReach, binnable) : 0;
    if (!binnable) {
        PatchTriangle triangle{t, patch, shadowReach, {-kInfinity, -kInfinity, -kInfinity}, {kInfinity, kInfinity, kInfinity}};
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
                              RoundedUp(std::max({p0.y, p1.y, p2.y}) + shadowReach),
                              downCorners};
    for (int j = placement.j0; j <= placement.j1; ++j)
        for (int i = placement.i0; i <= placement.i1; ++i)
            ++cellStart[static_cast<size_t>(j) * cellsX + i + 1];
    placements.push_back(placement);
}

// Lays the binned triangles out cell after cell. cellStart[c] serves as cell c's next free entry
// while they are placed, which leaves it at the start of cell c + 1: one shift puts it right.
void ShadowCaster::FillBins()
{
    const size_t cells = static_cast<size_t>(cellsX) * cellsZ;
    for (size_t c = 0; c < cells; ++c)
        cellStart[c + 1] += cellStart[c];
    entries.Resize(static_cast<size_t>(cellStart[cells]));
    std::vector<int>& next = cellStart;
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
                float& top = framedTop[FramedCell(i, j)];
                top = std::max(top, placement.top);
            }
        }
    }
    std::copy_backward(cellStart.begin(), cellStart.end() - 1, cellStart.end());
    cellStart[0] = 0;
}
