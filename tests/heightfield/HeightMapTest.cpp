/*
 * Checks how a HeightMap is constructed and how Combine multiplies the shape of one map into
 * another. The tests build inputs with MakeMap or the bare constructor, run the operation, and
 * compare cells with Varied, or with Combined where the result must match bit for bit. The
 * constructor logs too, so a CapturedLog is opened after the maps wherever only Combine's own line
 * is expected. Cells lie row after row in one block, so each map is indexed with its own width.
 */
#include "heightfield/HeightMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "heightfield/CapturedLog.h"

namespace {

// Writes straight into heights, so lowest and highest are not updated here. The size must be one
// the constructor accepts, because a refused size leaves heights null.
std::unique_ptr<HeightMap> MakeMap(int width, int height, float maxHeight,
                                   const std::function<float(int column, int row)>& elevation)
{
    auto map = std::make_unique<HeightMap>(width, height, maxHeight);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            map->heights[r * width + c] = elevation(c, r);
    return map;
}

// Gives values from 0 to about 29.03, always under the 30 used as the ceiling. Column 1 of row 0
// gives 7 / 31 * 30, about 6.77.
float Varied(int column, int row)
{
    return static_cast<float>((column * 7 + row * 13) % 31) / 31.0f * 30.0f;
}

// The combined elevation: both shapes normalised in single precision, multiplied back once.
float Combined(float own, float ownMax, float other, float otherMax)
{
    // The two quotients are rounded to float first, then multiplied in double and rounded once
    // more at the end. Another order can change the last bit and break the exact comparisons.
    return static_cast<float>(static_cast<double>(other / otherMax) * static_cast<double>(own / ownMax) *
                              static_cast<double>(ownMax));
}

}  // namespace

TEST(HeightMapConstruction, LogsItsArgumentsAndStartsFlat)
{
    CapturedLog log;
    HeightMap map(256, 256, 30.0f);
    EXPECT_EQ(HeightMapMessage(log.Text()), "DEBUG: HeightMap constructer called. Size: 256,256 Max height: 30\n");
    ASSERT_NE(map.heights, nullptr);
    EXPECT_EQ(map.width, 256);
    EXPECT_EQ(map.height, 256);
    EXPECT_EQ(map.maxHeight, 30.0f);
    for (int i = 0; i < 256 * 256; ++i)
        ASSERT_EQ(map.heights[i], 0.0f) << i;
}

TEST(HeightMapConstruction, ImpossibleSizesLeaveAMapWithoutStorage)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    // Two negative sides have a positive product, so each side needs its own check. 65536 x 16384
    // is 2^30 cells, which fits an int, but at four bytes each the storage takes 2^32 bytes.
    const struct {
        int width;
        int height;
    } cases[] = {{-1, 4}, {4, -1}, {-3, -3}, {65536, 16384}, {kMax, 2}, {kMax, kMax}};
    for (const auto& c : cases) {
        CapturedLog log;
        HeightMap map(c.width, c.height, 30.0f);
        std::ostringstream expected;
        expected << "DEBUG: HeightMap constructer called. Size: " << c.width << "," << c.height
                 << " Max height: 30\n";
        const std::string text = log.Text();
        // Splits the log after its first newline, so the constructor's usual line and the error
        // line are compared separately and in order.
        const auto firstEnd = text.find('\n') + 1;
        EXPECT_EQ(HeightMapMessage(text.substr(0, firstEnd)), expected.str());
        EXPECT_EQ(HeightMapMessage(text.substr(firstEnd)), "*****ERROR***** Error initializing heightmap\n");
        EXPECT_EQ(map.heights, nullptr);
        EXPECT_EQ(map.width, 0);
        EXPECT_EQ(map.height, 0);
    }
}

TEST(HeightMapConstruction, OperationsOnAMapWithoutStorageAreHarmless)
{
    CapturedLog log;
    HeightMap broken(-1, 10, 30.0f);
    auto healthy = MakeMap(3, 2, 30.0f, Varied);

    EXPECT_EQ(broken.GenerateRandom(1, 1.5f, 0.6f, 7), 0);
    broken.Combine(*healthy);
    broken.Combine(broken);
    EXPECT_EQ(broken.LoadFromImage(nullptr, "media/hm.bmp"), E_FAIL);
    EXPECT_EQ(broken.heights, nullptr);

    // The reverse direction: a healthy map must keep its cells when the other one has no storage.
    healthy->Combine(broken);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(healthy->heights[r * 3 + c], Varied(c, r));
}

TEST(HeightMapCombine, WithAFullMapKeepsTheShape)
{
    auto map = MakeMap(9, 6, 30.0f, Varied);
    auto full = MakeMap(9, 6, 12.5f, [](int, int) { return 12.5f; });
    CapturedLog log;
    map->Combine(*full);
    // Starting at the ceiling and at zero lets the first cell replace both, since Varied stays
    // between them.
    float lowest = 30.0f;
    float highest = 0.0f;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 9; ++c) {
            // Dividing by the maximum and multiplying back may change the last bit, so this
            // comparison allows a small rounding difference.
            EXPECT_FLOAT_EQ(map->heights[r * 9 + c], Varied(c, r));
            lowest = std::min(lowest, map->heights[r * 9 + c]);
            highest = std::max(highest, map->heights[r * 9 + c]);
        }
    }
    EXPECT_EQ(map->lowest, lowest);
    EXPECT_EQ(map->highest, highest);
    std::ostringstream expected;
    expected << "DEBUG: Height map combined. New height min: " << lowest << " max: " << highest << "\n";
    EXPECT_EQ(HeightMapMessage(log.Text()), expected.str());
    for (int i = 0; i < 9 * 6; ++i)
        EXPECT_EQ(full->heights[i], 12.5f) << "the other map is read only";
}

TEST(HeightMapCombine, WithAFlatZeroMapFlattensEverything)
{
    auto map = MakeMap(5, 4, 30.0f, Varied);
    HeightMap zero(5, 4, 30.0f);
    CapturedLog log;
    map->Combine(zero);
    for (int i = 0; i < 5 * 4; ++i)
        EXPECT_EQ(map->heights[i], 0.0f) << i;
    EXPECT_EQ(map->lowest, 0.0f);
    EXPECT_EQ(map->highest, 0.0f);
    EXPECT_EQ(HeightMapMessage(log.Text()), "DEBUG: Height map combined. New height min: 0 max: 0\n");
}

TEST(HeightMapCombine, CellsOutsideASmallerMapStayUnchanged)
{
    auto map = MakeMap(6, 5, 30.0f, Varied);
    auto smaller = MakeMap(4, 3, 20.0f, [](int c, int r) { return 2.0f + static_cast<float>(c + 4 * r); });
    // Cell (1,1) holds about 19.35 of 30 and meets 7 of 20, so it becomes 0.645 * 0.35 * 30, about
    // 6.77. Column 4 and row 3 onwards have no partner.
    map->Combine(*smaller);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c) {
            const float expected = (c < 4 && r < 3) ? Combined(Varied(c, r), 30.0f, smaller->heights[r * 4 + c], 20.0f)
                                                    : Varied(c, r);
            EXPECT_EQ(map->heights[r * 6 + c], expected) << c << "," << r;
        }
    }
}

TEST(HeightMapCombine, ALargerMapContributesTheCellsWithTheSameColumnAndRow)
{
    auto map = MakeMap(4, 3, 30.0f, Varied);
    auto larger = MakeMap(7, 5, 10.0f, [](int c, int r) { return static_cast<float>(c + 7 * r) / 34.0f * 10.0f; });
    // Cell (0,1) must meet element 7 of the larger map, not element 4, which the narrower map's
    // width would select.
    map->Combine(*larger);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(map->heights[r * 4 + c], Combined(Varied(c, r), 30.0f, larger->heights[r * 7 + c], 10.0f))
                << c << "," << r;
}

TEST(HeightMapCombine, WithItselfSquaresTheShape)
{
    auto map = MakeMap(8, 3, 30.0f, Varied);
    // Source and target are the same storage, so the expected values come from Varied and not from
    // the changed map. A cell of 6.77 ends at about 1.53.
    map->Combine(*map);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(map->heights[r * 8 + c], Combined(Varied(c, r), 30.0f, Varied(c, r), 30.0f)) << c << "," << r;
}

TEST(HeightMapCombine, AMapWithoutCellsMeasuresTheEmptyRange)
{
    HeightMap empty(0, 7, 30.0f);
    auto other = MakeMap(2, 2, 30.0f, Varied);
    CapturedLog log;
    empty.Combine(*other);
    // With no cell to measure, the range keeps its starting values: the ceiling as lowest and zero
    // as highest.
    EXPECT_EQ(empty.lowest, 30.0f);
    EXPECT_EQ(empty.highest, 0.0f);
    EXPECT_EQ(HeightMapMessage(log.Text()), "DEBUG: Height map combined. New height min: 30 max: 0\n");
}

TEST(HeightMapCombine, AZeroCeilingGivesAFlatMapNotNaN)
{
    auto map = MakeMap(3, 3, 30.0f, Varied);
    // Here 0 / 0 would be NaN and would spread to the result, so a zero ceiling has to count as a
    // share of zero.
    HeightMap flat(3, 3, 0.0f);
    map->Combine(flat);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(map->heights[i], 0.0f);

    HeightMap ceilingless(3, 3, 0.0f);
    ceilingless.Combine(*map);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ceilingless.heights[i], 0.0f);
}
