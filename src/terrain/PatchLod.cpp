// The coarser index lists of a patch and the choice of level by distance.
#include "terrain/PatchLod.h"

#include <algorithm>
#include <cmath>

namespace {

struct GridPoint {
    int r, c;
};

// Positive when a, b, c run clockwise seen from above, as the level-0 triangles do.
long long Clockwise(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
    return static_cast<long long>(c.c - a.c) * (b.r - a.r) - static_cast<long long>(b.c - a.c) * (c.r - a.r);
}

class TriangleList {
public:
    explicit TriangleList(int cols) : cols(cols) {}

    // Adds a, b, c turned to the level-0 winding.
    void Add(const GridPoint& a, const GridPoint& b, const GridPoint& c)
    {
        const long long turn = Clockwise(a, b, c);
        if (turn == 0)
            return;
        const GridPoint& second = turn > 0 ? b : c;
        const GridPoint& third = turn > 0 ? c : b;
        indices.insert(indices.end(), {Index(a), Index(second), Index(third)});
    }

    std::vector<WORD> indices;

private:
    WORD Index(const GridPoint& p) const { return static_cast<WORD>(p.r * (cols + 1) + p.c); }
    int cols;
};

// Triangulates the strip between two parallel runs of points ordered the same way along
// `along` (the position along the runs), taking the next point from the run whose next point
// comes first. As the strip is convex, any such zip of its two sides tiles it once.
template <typename Along>
void Zip(TriangleList& list, const std::vector<GridPoint>& one, const std::vector<GridPoint>& other, Along along)
{
    size_t i = 0, j = 0;
    while (i + 1 < one.size() || j + 1 < other.size()) {
        const bool takeOne =
            j + 1 >= other.size() || (i + 1 < one.size() && along(one[i + 1]) <= along(other[j + 1]));
        if (takeOne) {
            list.Add(one[i], one[i + 1], other[j]);
            ++i;
        } else {
            list.Add(other[j], other[j + 1], one[i]);
            ++j;
        }
    }
}

std::vector<GridPoint> Row(int r, const std::vector<int>& columns, size_t first, size_t last)
{
    std::vector<GridPoint> points;
    for (size_t k = first; k <= last; ++k)
        points.push_back({r, columns[k]});
    return points;
}

std::vector<GridPoint> Column(int c, const std::vector<int>& rows, size_t first, size_t last)
{
    std::vector<GridPoint> points;
    for (size_t k = first; k <= last; ++k)
        points.push_back({rows[k], c});
    return points;
}

void AddGrid(TriangleList& list, const std::vector<int>& rows, const std::vector<int>& columns, size_t firstRow,
             size_t lastRow, size_t firstColumn, size_t lastColumn)
{
    for (size_t r = firstRow; r < lastRow; ++r) {
        for (size_t c = firstColumn; c < lastColumn; ++c) {
            const GridPoint a{rows[r], columns[c]}, a1{rows[r], columns[c + 1]};
            const GridPoint b{rows[r + 1], columns[c]}, b1{rows[r + 1], columns[c + 1]};
            list.Add(a, b, a1);
            list.Add(b, b1, a1);
        }
    }
}

}  // namespace

int PatchMaxLevel(int cols, int rows)
{
    const int longer = std::max(cols, rows);
    int level = 0;
    while ((1 << level) < longer)
        ++level;
    return level;
}

std::vector<int> LevelOffsets(int cells, int level)
{
    const int step = 1 << level;
    std::vector<int> offsets;
    for (int offset = 0; offset < cells; offset += step)
        offsets.push_back(offset);
    offsets.push_back(cells);
    return offsets;
}

std::vector<WORD> PatchLodIndices(int cols, int rows, int level, const EdgeLevels& edgeLevels)
{
    const std::vector<int> columns = LevelOffsets(cols, level);
    const std::vector<int> rowOffsets = LevelOffsets(rows, level);
    TriangleList list(cols);
    const bool stitched = std::any_of(edgeLevels.begin(), edgeLevels.end(), [level](int edge) { return edge > level; });
    if (!stitched) {
        AddGrid(list, rowOffsets, columns, 0, rowOffsets.size() - 1, 0, columns.size() - 1);
        return list.indices;
    }
    const auto edgeOffsets = [&](PatchEdge edge, int cells) {
        return LevelOffsets(cells, std::max(level, edgeLevels[edge]));
    };
    const std::vector<int> south = edgeOffsets(kSouthEdge, cols), north = edgeOffsets(kNorthEdge, cols);
    const std::vector<int> west = edgeOffsets(kWestEdge, rows), east = edgeOffsets(kEastEdge, rows);
    const auto alongX = [](const GridPoint& p) { return p.c; };
    const auto alongZ = [](const GridPoint& p) { return p.r; };

    // One cell across: the two long sides zip straight to each other.
    if (rowOffsets.size() == 2) {
        Zip(list, Row(0, south, 0, south.size() - 1), Row(rows, north, 0, north.size() - 1), alongX);
        return list.indices;
    }
    if (columns.size() == 2) {
        Zip(list, Column(0, west, 0, west.size() - 1), Column(cols, east, 0, east.size() - 1), alongZ);
        return list.indices;
    }
    // Otherwise the cells off the border keep their grid, and each side of the ring around them
    // is a trapezoid from the patch's edge (at the edge's level) to the inner grid's side.
    const size_t lastRow = rowOffsets.size() - 2, lastColumn = columns.size() - 2;
    AddGrid(list, rowOffsets, columns, 1, lastRow, 1, lastColumn);
    const int innerSouth = rowOffsets[1], innerNorth = rowOffsets[lastRow];
    const int innerWest = columns[1], innerEast = columns[lastColumn];
    Zip(list, Row(0, south, 0, south.size() - 1), Row(innerSouth, columns, 1, lastColumn), alongX);
    Zip(list, Row(rows, north, 0, north.size() - 1), Row(innerNorth, columns, 1, lastColumn), alongX);
    Zip(list, Column(0, west, 0, west.size() - 1), Column(innerWest, rowOffsets, 1, lastRow), alongZ);
    Zip(list, Column(cols, east, 0, east.size() - 1), Column(innerEast, rowOffsets, 1, lastRow), alongZ);
    return list.indices;
}

int LevelForDistance(float distance, float pixelsPerUnit, float maxStepPixels, int maxLevel)
{
    if (!(distance > 0.0f) || !(pixelsPerUnit > 0.0f) || !(maxStepPixels > 0.0f) || maxLevel <= 0)
        return 0;
    // Step 2^k spans 2^k * pixelsPerUnit / distance pixels; the largest k keeping that within
    // maxStepPixels.
    const float steps = maxStepPixels * distance / pixelsPerUnit;
    if (!(steps >= 2.0f))
        return 0;
    const int level = static_cast<int>(std::floor(std::log2(steps)));
    return std::clamp(level, 0, maxLevel);
}
