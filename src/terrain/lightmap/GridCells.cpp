#include "terrain/lightmap/GridCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "platform/gfx/D3DX9.h"
#include "terrain/TerrainGrid.h"
#include "threads/ThreadPool.h"

namespace {

constexpr size_t kMaxPatterns = 16;

bool SameBits(float a, float b)
{
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

const D3DXVECTOR3& PositionOf(const GridCells::MeshView& view, size_t vertex)
{
    return *reinterpret_cast<const D3DXVECTOR3*>(view.vertices + vertex * view.stride);
}

}  // namespace

bool GridCells::HasGridShape(const MeshView& view) const
{
    if (!view.vertices || view.stride < sizeof(D3DXVECTOR3))
        return false;
    if (view.x0 < 0 || view.z0 < 0 || view.x1 <= view.x0 || view.z1 <= view.z0 || view.x1 > cellsX ||
        view.z1 > cellsZ)
        return false;
    const size_t cols = static_cast<size_t>(view.x1 - view.x0), rows = static_cast<size_t>(view.z1 - view.z0);
    return view.numVertices == (cols + 1) * (rows + 1) && view.numFaces == 2 * cols * rows;
}

// One pass over the vertices, row by row: each must stand on its grid point. The heights are
// only measured here; they are stored once the patches to take are known.
bool GridCells::ReadCut(const MeshView& view, int height, const std::vector<unsigned char>& expected, float& lowY,
                        float& highY)
{
    const size_t cols = static_cast<size_t>(view.x1 - view.x0), rows = static_cast<size_t>(view.z1 - view.z0);
    for (size_t r = 0; r <= rows; ++r) {
        const float z = GridToWorld(view.z0 + static_cast<int>(r), height);
        for (size_t c = 0; c <= cols; ++c) {
            const D3DXVECTOR3& position = PositionOf(view, r * (cols + 1) + c);
            const size_t i = static_cast<size_t>(view.x0) + c;
            if (!SameBits(position.x, columnX[i]) || !SameBits(position.z, z))
                return false;
            const float y = position.y;
            // NaN fails both comparisons and is left out; an infinite height makes every reach
            // infinite, which the light map survives, slowly. Selects rather than branches.
            lowY = y < lowY ? y : lowY;
            highY = y > highY ? y : highY;
        }
    }
    return std::memcmp(view.indices, expected.data(), expected.size()) == 0;
}

// Every grid patch writes the grid points its cells start from (their (i, j) corners), which no
// two patches share; then each point a patch's cells end on is checked against the one stored
// there, or stored when no grid cell starts from it. One point on which two patches differ, and
// every cell keeps its four corners instead.
void GridCells::StoreHeights(const std::vector<MeshView>& patches, ThreadPool& pool)
{
    std::vector<CornerHeights>().swap(cellCorners);
    const size_t pointsX = static_cast<size_t>(cellsX) + 1;
    pointHeights.resize(pointsX * (static_cast<size_t>(cellsZ) + 1) + kPadding);
    std::vector<size_t> taken;
    for (size_t p = 0; p < patches.size(); ++p)
        if (IsGridPatch(p))
            taken.push_back(p);
    pool.ForEach(static_cast<int>(taken.size()), [&](int k) {
        const MeshView& view = patches[taken[static_cast<size_t>(k)]];
        const size_t cols = Cols(view);
        for (size_t r = 0; r < Rows(view); ++r) {
            float* row = &pointHeights[(static_cast<size_t>(view.z0) + r) * pointsX + static_cast<size_t>(view.x0)];
            for (size_t c = 0; c < cols; ++c)
                row[c] = PositionOf(view, r * (cols + 1) + c).y;
        }
    });

    std::unordered_set<size_t> storedAlone;
    bool agree = true;
    for (const size_t p : taken) {
        const MeshView& view = patches[p];
        const size_t cols = Cols(view), rows = Rows(view);
        const auto settle = [&](size_t r, size_t c) {
            const size_t i = static_cast<size_t>(view.x0) + c, j = static_cast<size_t>(view.z0) + r;
            const size_t point = j * pointsX + i;
            const float y = PositionOf(view, r * (cols + 1) + c).y;
            const bool started = i < static_cast<size_t>(cellsX) && j < static_cast<size_t>(cellsZ) &&
                                 patch[j * static_cast<size_t>(cellsX) + i] >= 0;
            if (started || storedAlone.count(point))
                agree = agree && SameBits(pointHeights[point], y);
            else {
                pointHeights[point] = y;
                storedAlone.insert(point);
            }
        };
        for (size_t r = 0; r <= rows; ++r)
            settle(r, cols);
        for (size_t c = 0; c < cols; ++c)
            settle(rows, c);
    }
    if (agree)
        return;

    std::vector<float>().swap(pointHeights);
    cellCorners.resize(static_cast<size_t>(cellsX) * cellsZ + kPadding);
    pool.ForEach(static_cast<int>(taken.size()), [&](int k) {
        const MeshView& view = patches[taken[static_cast<size_t>(k)]];
        const size_t cols = Cols(view);
        for (size_t r = 0; r < Rows(view); ++r) {
            for (size_t c = 0; c < cols; ++c) {
                const size_t first = r * (cols + 1) + c;
                const size_t cell = (static_cast<size_t>(view.z0) + r) * cellsX + static_cast<size_t>(view.x0) + c;
                cellCorners[cell] = {PositionOf(view, first).y, PositionOf(view, first + cols + 1).y,
                                     PositionOf(view, first + 1).y, PositionOf(view, first + cols + 2).y};
            }
        }
    });
}

const std::vector<unsigned char>& GridCells::PatternOf(const MeshView& view)
{
    return PatternFor(Cols(view), Rows(view), view.wideIndices);
}

// Patches share a few shapes, and the cells live from one light map to the next: each shape's
// expected indices are written once.
const std::vector<unsigned char>& GridCells::PatternFor(size_t cols, size_t rows, bool wide)
{
    for (const IndexPattern& known : patterns) {
        if (known.cols == cols && known.rows == rows && known.wide == wide)
            return known.bytes;
    }
    // Many shapes means a caller cutting terrains of its own; keep the list short.
    if (patterns.size() >= kMaxPatterns)
        patterns.clear();
    IndexPattern added{cols, rows, wide, {}};
    const size_t size = wide ? sizeof(DWORD) : sizeof(WORD);
    added.bytes.resize(6 * cols * rows * size);
    size_t slot = 0;
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < cols; ++c) {
            const size_t a = r * (cols + 1) + c, b = a + cols + 1;
            for (const size_t index : {a, b, a + 1, b, b + 1, a + 1}) {
                const DWORD asWide = static_cast<DWORD>(index);
                const WORD asNarrow = static_cast<WORD>(index);
                std::memcpy(&added.bytes[size * slot++], wide ? static_cast<const void*>(&asWide) : &asNarrow, size);
            }
        }
    }
    patterns.push_back(std::move(added));
    return patterns.back().bytes;
}

void GridCells::Build(const std::vector<MeshView>& patches, int width, int height, ThreadPool& pool)
{
    cellsX = width > 1 ? width - 1 : 0;
    cellsZ = height > 1 ? height - 1 : 0;
    const size_t cells = static_cast<size_t>(cellsX) * cellsZ;
    patch.assign(cells + kPadding, -1);
    columnX.resize(static_cast<size_t>(cellsX) + 1 + kPadding);
    for (size_t i = 0; i < columnX.size(); ++i)
        columnX[i] = GridToWorld(static_cast<int>(i), width);
    rowZ.resize(static_cast<size_t>(cellsZ) + 1 + kPadding);
    for (size_t j = 0; j < rowZ.size(); ++j)
        rowZ[j] = GridToWorld(static_cast<int>(j), height);

    gridPatch.assign(patches.size(), 0);
    low = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
           std::numeric_limits<float>::infinity()};
    high = {-low.x, -low.y, -low.z};
    if (!ReadDisjointCuts(patches, height, pool))
        ReadCutsInTurn(patches, height);
    StoreHeights(patches, pool);
}

void GridCells::Accept(const MeshView& view, size_t p, float lowY, float highY)
{
    gridPatch[p] = 1;
    for (int j = view.z0; j < view.z1; ++j)
        std::fill_n(&patch[static_cast<size_t>(j) * cellsX + view.x0], view.x1 - view.x0, static_cast<int>(p));
    low = {std::min(low.x, columnX[static_cast<size_t>(view.x0)]), lowY < low.y ? lowY : low.y,
           std::min(low.z, rowZ[static_cast<size_t>(view.z0)])};
    high = {std::max(high.x, columnX[static_cast<size_t>(view.x1)]), highY > high.y ? highY : high.y,
            std::max(high.z, rowZ[static_cast<size_t>(view.z1)])};
}

void GridCells::ReadCutsInTurn(const std::vector<MeshView>& patches, int height)
{
    for (size_t p = 0; p < patches.size(); ++p) {
        const MeshView& view = patches[p];
        if (p > kMaxGridPatch || !HasGridShape(view))
            continue;
        bool free = true;
        for (int j = view.z0; j < view.z1 && free; ++j)
            for (int i = view.x0; i < view.x1 && free; ++i)
                free = patch[static_cast<size_t>(j) * cellsX + i] < 0;
        float lowY = std::numeric_limits<float>::infinity(), highY = -lowY;
        if (free && ReadCut(view, height, PatternOf(view), lowY, highY))
            Accept(view, p, lowY, highY);
    }
}

// When no two grid-shaped patches share a cell, as in every terrain the program cuts, whether
// one is taken does not hang on any other, and each reads and writes its own cells only: the
// cuts are read side by side, then taken in list order.
bool GridCells::ReadDisjointCuts(const std::vector<MeshView>& patches, int height, ThreadPool& pool)
{
    std::vector<size_t> shaped;
    for (size_t p = 0; p < patches.size(); ++p) {
        const MeshView& view = patches[p];
        if (p > kMaxGridPatch || !HasGridShape(view))
            continue;
        for (int j = view.z0; j < view.z1; ++j) {
            for (int i = view.x0; i < view.x1; ++i) {
                int& owner = patch[static_cast<size_t>(j) * cellsX + i];
                if (owner >= 0) {
                    std::fill(patch.begin(), patch.end(), -1);
                    return false;
                }
                owner = static_cast<int>(p);
            }
        }
        shaped.push_back(p);
    }
    std::fill(patch.begin(), patch.end(), -1);
    // The index patterns are all made before the threads read them, and none is dropped meanwhile.
    struct Shape {
        size_t cols, rows;
        bool wide;
        bool operator==(const Shape&) const = default;
    };
    std::vector<Shape> shapes;
    for (size_t p : shaped) {
        const Shape shape{Cols(patches[p]), Rows(patches[p]), patches[p].wideIndices};
        if (std::find(shapes.begin(), shapes.end(), shape) != shapes.end())
            continue;
        shapes.push_back(shape);
        if (shapes.size() > kMaxPatterns)
            return false;
    }
    size_t unknown = 0;
    for (const Shape& shape : shapes) {
        unknown += std::none_of(patterns.begin(), patterns.end(), [&](const IndexPattern& known) {
            return known.cols == shape.cols && known.rows == shape.rows && known.wide == shape.wide;
        });
    }
    if (patterns.size() + unknown > kMaxPatterns)
        patterns.clear();
    for (size_t p : shaped)
        PatternOf(patches[p]);
    std::vector<const std::vector<unsigned char>*> expected;
    for (size_t p : shaped)
        expected.push_back(&PatternOf(patches[p]));
    struct Cut {
        bool read;
        float lowY, highY;
    };
    std::vector<Cut> cuts(shaped.size());
    pool.ForEach(static_cast<int>(shaped.size()), [&](int k) {
        Cut& cut = cuts[static_cast<size_t>(k)];
        cut.lowY = std::numeric_limits<float>::infinity();
        cut.highY = -cut.lowY;
        cut.read = ReadCut(patches[shaped[static_cast<size_t>(k)]], height, *expected[static_cast<size_t>(k)], cut.lowY,
                           cut.highY);
    });
    for (size_t k = 0; k < shaped.size(); ++k) {
        if (cuts[k].read)
            Accept(patches[shaped[k]], shaped[k], cuts[k].lowY, cuts[k].highY);
    }
    return true;
}
