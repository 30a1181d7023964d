// The coarser index lists of a patch: each covers the patch once, keeps the level-0 winding,
// follows a coarser neighbour's edge with that neighbour's vertices only; and the level rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "terrain/PatchLod.h"

namespace {

struct Point {
    double x, z;
};

Point VertexPoint(WORD index, int cols)
{
    return {static_cast<double>(index % (cols + 1)), static_cast<double>(index / (cols + 1))};
}

// Twice the signed area of (a, b, c) in the x-z plane; positive when the triangle runs
// clockwise seen from above (+y), as every front face of the terrain does.
double Clockwise(const Point& a, const Point& b, const Point& c)
{
    return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
}

bool Inside(const Point& p, const Point& a, const Point& b, const Point& c)
{
    return Clockwise(a, b, p) > 0.0 && Clockwise(b, c, p) > 0.0 && Clockwise(c, a, p) > 0.0;
}

// Checks that `indices` tile the cols x rows patch exactly once with front faces: the areas add
// up to the patch's, and sample points off every grid line lie in exactly one triangle.
void ExpectCoversOnce(const std::vector<WORD>& indices, int cols, int rows, const std::string& what)
{
    ASSERT_EQ(indices.size() % 3, 0u) << what;
    double area = 0.0;
    for (size_t k = 0; k < indices.size(); k += 3) {
        const double twice = Clockwise(VertexPoint(indices[k], cols), VertexPoint(indices[k + 1], cols),
                                       VertexPoint(indices[k + 2], cols));
        ASSERT_GT(twice, 0.0) << what << ": triangle " << k / 3 << " is folded or empty";
        area += twice / 2.0;
    }
    EXPECT_DOUBLE_EQ(area, static_cast<double>(cols) * rows) << what;
    // Two points a cell, one each side of its diagonal.
    std::vector<Point> samples;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x)
            samples.insert(samples.end(), {{x + 0.2913, z + 0.6371}, {x + 0.7127, z + 0.3689}});
    std::vector<int> covering(samples.size(), 0);
    for (size_t k = 0; k < indices.size(); k += 3) {
        const Point a = VertexPoint(indices[k], cols), b = VertexPoint(indices[k + 1], cols),
                    c = VertexPoint(indices[k + 2], cols);
        const int left = static_cast<int>(std::min({a.x, b.x, c.x})), right = static_cast<int>(std::max({a.x, b.x, c.x}));
        const int low = static_cast<int>(std::min({a.z, b.z, c.z})), high = static_cast<int>(std::max({a.z, b.z, c.z}));
        for (int z = low; z < high; ++z)
            for (int x = left; x < right; ++x)
                for (int half = 0; half < 2; ++half) {
                    const size_t slot = 2 * (static_cast<size_t>(z) * cols + x) + half;
                    covering[slot] += Inside(samples[slot], a, b, c);
                }
    }
    for (size_t slot = 0; slot < samples.size(); ++slot)
        ASSERT_EQ(covering[slot], 1) << what << " at (" << samples[slot].x << ", " << samples[slot].z << ")";
}

struct Size {
    int cols, rows;
};
// Sizes the lab's maps give (25/26 on the demo's map, 51/52 at 2048 x 40), odd ones, a single
// cell, and a long thin patch.
const Size kSizes[] = {{25, 26}, {51, 52}, {16, 16}, {3, 7}, {1, 1}, {40, 2}};

std::vector<EdgeLevels> EdgeCases(int level, int maxLevel)
{
    const int up = std::min(level + 1, maxLevel);
    return {{level, level, level, level},  {up, level, level, level},    {level, up, level, level},
            {level, level, up, level},     {level, level, level, up},    {up, up, up, up},
            {maxLevel, 0, up, maxLevel},   {up, maxLevel, maxLevel, up}, {maxLevel, maxLevel, maxLevel, maxLevel}};
}

std::string Describe(const Size& size, int level, const EdgeLevels& edges)
{
    return std::to_string(size.cols) + "x" + std::to_string(size.rows) + " level " + std::to_string(level) +
           " edges " + std::to_string(edges[0]) + "," + std::to_string(edges[1]) + "," + std::to_string(edges[2]) +
           "," + std::to_string(edges[3]);
}

}  // namespace

TEST(PatchLod, EveryLevelAndEdgeMixCoversThePatchOnce)
{
    for (const Size& size : kSizes) {
        const int maxLevel = PatchMaxLevel(size.cols, size.rows);
        for (int level = 0; level <= maxLevel; ++level)
            for (const EdgeLevels& edges : EdgeCases(level, maxLevel))
                ExpectCoversOnce(PatchLodIndices(size.cols, size.rows, level, edges), size.cols, size.rows,
                                 Describe(size, level, edges));
    }
}

TEST(PatchLod, AStitchedEdgeUsesOnlyTheCoarserNeighboursVertices)
{
    for (const Size& size : kSizes) {
        const int maxLevel = PatchMaxLevel(size.cols, size.rows);
        for (int level = 0; level < maxLevel; ++level) {
            for (const EdgeLevels& edges : EdgeCases(level, maxLevel)) {
                const std::vector<int> alongX = LevelOffsets(size.cols, std::max(level, edges[kSouthEdge]));
                const std::vector<int> northX = LevelOffsets(size.cols, std::max(level, edges[kNorthEdge]));
                const std::vector<int> westZ = LevelOffsets(size.rows, std::max(level, edges[kWestEdge]));
                const std::vector<int> eastZ = LevelOffsets(size.rows, std::max(level, edges[kEastEdge]));
                const auto kept = [](const std::vector<int>& offsets, double offset) {
                    return std::find(offsets.begin(), offsets.end(), static_cast<int>(offset)) != offsets.end();
                };
                for (WORD index : PatchLodIndices(size.cols, size.rows, level, edges)) {
                    const Point p = VertexPoint(index, size.cols);
                    const std::string what = Describe(size, level, edges);
                    EXPECT_TRUE(p.z != 0 || kept(alongX, p.x)) << what;
                    EXPECT_TRUE(p.z != size.rows || kept(northX, p.x)) << what;
                    EXPECT_TRUE(p.x != 0 || kept(westZ, p.z)) << what;
                    EXPECT_TRUE(p.x != size.cols || kept(eastZ, p.z)) << what;
                }
            }
        }
    }
}

TEST(PatchLod, LevelZeroWithoutCoarserNeighboursIsTheMeshsOwnList)
{
    const int cols = 25, rows = 26;
    std::vector<WORD> meshList;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const WORD a = static_cast<WORD>(r * (cols + 1) + c);
            const WORD b = static_cast<WORD>(a + cols + 1);
            meshList.insert(meshList.end(), {a, b, static_cast<WORD>(a + 1), b, static_cast<WORD>(b + 1),
                                             static_cast<WORD>(a + 1)});
        }
    }
    EXPECT_EQ(PatchLodIndices(cols, rows, 0, {0, 0, 0, 0}), meshList);
}

TEST(PatchLod, EachLevelKeepsEveryStepAndTheLastPoint)
{
    EXPECT_EQ(LevelOffsets(51, 0).size(), 52u);
    EXPECT_EQ(LevelOffsets(51, 4), (std::vector<int>{0, 16, 32, 48, 51}));
    EXPECT_EQ(LevelOffsets(52, 2).back(), 52);
    EXPECT_EQ(LevelOffsets(52, 6), (std::vector<int>{0, 52}));
    EXPECT_EQ(PatchMaxLevel(51, 52), 6);
    EXPECT_EQ(PatchMaxLevel(25, 26), 5);
    EXPECT_EQ(PatchMaxLevel(1, 1), 0);
}

TEST(PatchLod, TheLevelGrowsByOneEachTimeTheDistanceDoubles)
{
    struct Case {
        float distance, pixelsPerUnit, maxStepPixels;
        int maxLevel, level;
    };
    const Case cases[] = {
        {100.0f, 724.0f, 4.0f, 6, 0},     // a step still spans more than 2 pixels: finest
        {362.0f, 724.0f, 4.0f, 6, 1},     // step 2 spans exactly 4 pixels
        {361.0f, 724.0f, 4.0f, 6, 0},
        {1448.0f, 724.0f, 4.0f, 6, 3},
        {2895.0f, 724.0f, 4.0f, 6, 3},
        {1.0e6f, 724.0f, 4.0f, 6, 6},     // never past the patch's coarsest
        {1.0e6f, 724.0f, 4.0f, 0, 0},
        {0.0f, 724.0f, 4.0f, 6, 0},       // the eye inside the box
        {500.0f, 0.0f, 4.0f, 6, 0},       // no viewport: nothing is coarsened
        {std::nanf(""), 724.0f, 4.0f, 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelForDistance(c.distance, c.pixelsPerUnit, c.maxStepPixels, c.maxLevel), c.level)
            << c.distance << " " << c.pixelsPerUnit;
}
