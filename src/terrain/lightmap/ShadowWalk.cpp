// The shadow caster's walk: a shadow ray through the grid cells it passes near, nearest first,
// passing over the cells it is above and testing the faces of the others.
#include "terrain/lightmap/ShadowCaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "terrain/lightmap/ShadowCasterMath.h"

using namespace shadow_caster;

namespace {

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

// SlabSpan within [from, to]; false when nothing is left.
bool ClippedSlabSpan(double origin, double direction, double reciprocal, int k, double size, double from, double to,
                     double& t0, double& t1)
{
    if (!SlabSpan(origin, direction, reciprocal, k, size, t0, t1))
        return false;
    t0 = std::max(t0, from);
    t1 = std::min(t1, to);
    return !(t0 > t1);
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
            if (!ClippedSlabSpan(ou, du, ru, k, size, tBegin, tEnd, c0, c1))
                continue;
            const double wA = ow + dw * c0, wB = ow + dw * c1;
            const int mLow = ClampedFloor((std::min(wA, wB) - kWalkSlack) * perSize, mMin, mMax);
            const int mHigh = ClampedFloor((std::max(wA, wB) + kWalkSlack) * perSize, mMin, mMax);
            for (int m = mLow; m <= mHigh; ++m) {
                double r0 = 0.0, r1 = 0.0;
                if (!ClippedSlabSpan(ow, dw, rw, m, size, c0, c1, r0, r1))
                    continue;
                if (alongX ? visit(k, m, r0, r1) : visit(m, k, r0, r1))
                    return true;
            }
        }
        return false;
    }
};


bool ShadowCaster::BoxAccepts(int patch, const D3DXVECTOR3& origin, RayState& rays) const
{
    const size_t p = static_cast<size_t>(patch);
    // The probe meets every box that holds the ray's origin; most rays start in the box of the
    // patches they are tested against first.
    const AABB& box = bounds[p];
    if (origin.x >= box.min.x && origin.x <= box.max.x && origin.y >= box.min.y && origin.y <= box.max.y &&
        origin.z >= box.min.z && origin.z <= box.max.z)
        return true;
    if (rays.probeStamp[p] != rays.rayStamp) {
        rays.probeStamp[p] = rays.rayStamp;
        rays.probeAnswer[p] = D3DXBoxBoundProbe(&bounds[p].min, &bounds[p].max, &origin, &direction) != FALSE;
    }
    return rays.probeAnswer[p] != 0;
}

[[gnu::always_inline]] inline unsigned ShadowCaster::NearGridFaces(int i, int j, double t0, double t1,
                                                                  const D3DXVECTOR3& origin) const
{
    // Lane 0 the cell's first face, lane 1 its second, as planes y = y0 + sx (x - x0) + sz (z - z0)
    // through a corner of each. No branches: a walk works out several cells before it looks.
    typedef double Double2 __attribute__((vector_size(16)));
    typedef long long Mask2 __attribute__((vector_size(16)));
    const size_t cell = static_cast<size_t>(j) * cellsX + i;
    const WalkCell& record = walkCells[cell];
    const GridCells::CornerHeights heights = grid.CornersAt(i, j);
    const double h00 = heights.h00, h01 = heights.h01, h10 = heights.h10, h11 = heights.h11;
    const Double2 x0{grid.columnX[static_cast<size_t>(i)], grid.columnX[static_cast<size_t>(i) + 1]};
    const Double2 z0{grid.rowZ[static_cast<size_t>(j)], grid.rowZ[static_cast<size_t>(j) + 1]};
    const Double2 y0{h00, h11}, sx{h10 - h00, h11 - h01}, sz{h01 - h00, h11 - h10};
    const Double2 start = origin.y - y0 - sx * (origin.x - x0) - sz * (origin.z - z0);
    const Double2 rise = direction.y - sx * direction.x - sz * direction.z;
    const Mask2 rising = rise >= 0.0;
    const Double2 atStart = start + rise * t0, atEnd = start + rise * t1;
    const Double2 low = rising ? atStart : atEnd, high = rising ? atEnd : atStart;
    const Double2 margin{record.margin[0], record.margin[1]};
    const Mask2 clear = ((low > 0.0) & (low * low > margin)) | ((high < 0.0) & (high * high > margin));
    return record.faces & ((clear[0] ? 0u : 1u) | (clear[1] ? 0u : 2u));
}

bool ShadowCaster::GridFacesBlock(int i, int j, unsigned faces, const D3DXVECTOR3& origin, RayState& rays) const
{
    const size_t cell = static_cast<size_t>(j) * cellsX + i;
    const WalkCell& record = walkCells[cell];
    if (!faces || !BoxAccepts(record.patch, origin, rays))
        return false;
    const float x0 = grid.columnX[static_cast<size_t>(i)], x1 = grid.columnX[static_cast<size_t>(i) + 1];
    const float z0 = grid.rowZ[static_cast<size_t>(j)], z1 = grid.rowZ[static_cast<size_t>(j) + 1];
    const GridCells::CornerHeights heights = grid.CornersAt(i, j);
    const float h00 = heights.h00, h01 = heights.h01, h10 = heights.h10, h11 = heights.h11;
    // Lanes 2 and 3 repeat the faces and are not counted.
    const lanes::Triangles cellFaces{{x0, x0, x0, x0}, {h00, h01, h00, h01}, {z0, z1, z0, z1},
                                     {x0, x1, x0, x1}, {h01, h11, h01, h11}, {z1, z1, z1, z1},
                                     {x1, x1, x1, x1}, {h10, h10, h10, h10}, {z0, z0, z0, z0}};
    lanes::Float4 distance;
    return (faces & lanes::Bits(lanes::Intersect(cellFaces, rays.rayOrigin, direction, distance))) != 0;
}

bool ShadowCaster::CellBlocks(int cell, const D3DXVECTOR3& origin, RayState& rays) const
{
    const int end = cellStart[static_cast<size_t>(cell) + 1];
    for (int first = cellStart[static_cast<size_t>(cell)]; first < end; first += lanes::kCount) {
        const int count = std::min(end - first, lanes::kCount);
        unsigned accepted = 0;
        for (int lane = 0; lane < count; ++lane) {
            if (BoxAccepts(entries.patch[static_cast<size_t>(first + lane)], origin, rays))
                accepted |= 1u << lane;
        }
        if (!accepted)
            continue;
        lanes::Float4 distance;
        if (accepted & lanes::Bits(lanes::Intersect(EntryLanes(static_cast<size_t>(first)), rays.rayOrigin, direction, distance)))
            return true;
    }
    return false;
}

// A ray never comes back: from its first cell on it only reaches cells no further back along x or
// z, against the direction, than that one.
void ShadowCaster::GatherAheadTops()
{
    aheadTop.resize(static_cast<size_t>(cellsX) * cellsZ);
    const int stepX = direction.x >= 0.0f ? 1 : -1, stepZ = direction.z >= 0.0f ? 1 : -1;
    for (int n = 0; n < cellsZ; ++n) {
        const int j = stepZ > 0 ? cellsZ - 1 - n : n;
        float* row = &aheadTop[static_cast<size_t>(j) * cellsX];
        const float* top = &framedTop[FramedCell(0, j)];
        // The row ahead first, a cell at a time with no chain between them, then the run along
        // the row towards the light.
        if (n == 0) {
            std::copy_n(top, cellsX, row);
        } else {
            const float* ahead = &aheadTop[static_cast<size_t>(j + stepZ) * cellsX];
            for (int i = 0; i < cellsX; ++i)
                row[i] = std::max(top[i], ahead[i]);
        }
        if (stepX > 0) {
            for (int i = cellsX - 2; i >= 0; --i)
                row[i] = std::max(row[i], row[i + 1]);
        } else {
            for (int i = 1; i < cellsX; ++i)
                row[i] = std::max(row[i], row[i - 1]);
        }
    }
}

size_t ShadowCaster::FramedCell(int i, int j) const
{
    return static_cast<size_t>(j + kFrame) * static_cast<size_t>(framedStride) + static_cast<size_t>(i + kFrame);
}

// The highest top over each kChunkBox x kChunkBox square of framed cells: a separable maximum,
// each pass in place, as a cell's maximum reads only cells at or after it.
void ShadowCaster::SquareTops()
{
    const size_t framedRows = framedTop.size() / static_cast<size_t>(framedStride);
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

bool ShadowCaster::WalkBlocks(const D3DXVECTOR3& origin, RayState& rays) const
{
    if (cellsX == 0 || cellsZ == 0)
        return false;
    const RayPath ray{double(origin.x) + width * 0.5, origin.y, double(origin.z) + height * 0.5,
                      direction.x, direction.y, direction.z};

    // Beyond tEnd the ray is off the grid by more than the slack, or above every cell it can reach.
    // Multiplying by the reciprocals rounds a hair differently from dividing; the slack's spare
    // half and the tops' spare margins absorb it.
    double tEnd = kInfinity;
    if (ray.dx > 0.0)
        tEnd = std::min(tEnd, (cellsX + kWalkSlack - ray.ox) * across[0]);
    else if (ray.dx < 0.0)
        tEnd = std::min(tEnd, (-kWalkSlack - ray.ox) * across[0]);
    if (ray.dz > 0.0)
        tEnd = std::min(tEnd, (cellsZ + kWalkSlack - ray.oz) * across[2]);
    else if (ray.dz < 0.0)
        tEnd = std::min(tEnd, (-kWalkSlack - ray.oz) * across[2]);
    if (ray.dy > 0.0) {
        const int i = ClampedFloor(ray.dx >= 0.0 ? ray.ox - kWalkSlack : ray.ox + kWalkSlack, 0, cellsX - 1);
        const int j = ClampedFloor(ray.dz >= 0.0 ? ray.oz - kWalkSlack : ray.oz + kWalkSlack, 0, cellsZ - 1);
        tEnd = std::min(tEnd, (double(aheadTop[static_cast<size_t>(j) * cellsX + i]) - ray.oy) * across[1]);
    }
    if (!(tEnd >= 0.0))
        return false;

    auto visitCell = [&](int i, int j, double t0, double t1) {
        const int cell = j * cellsX + i;
        if (ray.LowestY(t0, t1) > double(framedTop[FramedCell(i, j)]))
            return false;
        return GridFacesBlock(i, j, NearGridFaces(i, j, t0, t1, origin), origin, rays) ||
               (HasBinned(cell) && CellBlocks(cell, origin, rays));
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
                    if ((cell.faces && GridFacesBlock(cell.i, cell.j, cell.faces, origin, rays)) ||
                        (HasBinned(cell.j * cellsX + cell.i) && CellBlocks(cell.j * cellsX + cell.i, origin, rays)))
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
