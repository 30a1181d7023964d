/*
 * Holds HeightMap::GenerateRandom to its results in two ways. The GenerateRandom tests check
 * single properties: known values, the measured and logged range, how the seed moves the lattice,
 * and the set of possible elevations. The GenerateRandomExactness tests compare whole maps, bit
 * for bit, with those of reference_noise::GenerateElevations, over ordinary and extreme arguments
 * and several thread counts. One Arguments value feeds both sides of a comparison, so they cannot
 * drift apart. Each test creates its CapturedLog first, so that it catches what the maps log and
 * puts the previous stream back last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "heightfield/CapturedLog.h"
#include "heightfield/HeightMap.h"
#include "heightfield/ReferenceNoise.h"
#include "heightfield/ValueNoise.h"
#include "threads/ThreadPool.h"

namespace {

// Filled by position in braced lists throughout the tests, so a change in the order of the fields
// has to be carried into every list; width and height would swap without an error.
struct Arguments {
    int width;
    int height;
    float maxHeight;
    int seed;
    float scale;
    float persistence;
    int octaves;
};

std::string Describe(const Arguments& a)
{
    std::ostringstream text;
    text << a.width << "x" << a.height << " max " << a.maxHeight << " seed " << a.seed << " scale " << a.scale
         << " persistence " << a.persistence << " octaves " << a.octaves;
    return text.str();
}

// Copies the elevations out because the map, and with it the heights pointer, is gone on return.
// The cell count is widened to size_t before multiplying, so the product is not formed in int.
std::vector<float> Generate(const Arguments& a)
{
    HeightMap map(a.width, a.height, a.maxHeight);
    map.GenerateRandom(a.seed, a.scale, a.persistence, a.octaves);
    return std::vector<float>(map.heights, map.heights + static_cast<std::size_t>(a.width) * a.height);
}

// Compares the bits, so that a differently rounded or signed zero is caught too.
::testing::AssertionResult MatchesReference(const Arguments& a)
{
    const std::vector<float> fast = Generate(a);
    const std::vector<float> reference = reference_noise::GenerateElevations(
        a.width, a.height, a.maxHeight, a.seed, a.scale, a.persistence, a.octaves);
    // Stops at the first cell that differs and turns its index back into column and row: index 20
    // in a map 19 wide is reported as 1,1. The reference must hold at least as many cells as the
    // map. Comparing bits also lets two identical NaNs match, which == would not.
    for (std::size_t i = 0; i < fast.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(fast[i]) != std::bit_cast<std::uint32_t>(reference[i])) {
            return ::testing::AssertionFailure() << Describe(a) << ": cell " << i % a.width << "," << i / a.width
                                                 << " is " << fast[i] << ", reference " << reference[i];
        }
    }
    return ::testing::AssertionSuccess();
}

constexpr Arguments kDemo{256, 256, 30.0f, 0, 1.5f, 0.6f, 7};

}  // namespace

TEST(GenerateRandom, CornerCellIsTheSeedsLatticeValueTimesTheAmplitudeSum)
{
    CapturedLog log;
    HeightMap map(kDemo.width, kDemo.height, kDemo.maxHeight);
    EXPECT_EQ(map.GenerateRandom(kDemo.seed, kDemo.scale, kDemo.persistence, kDemo.octaves), 0);
    // The corner has coordinate 0 at any frequency, so it needs no interpolation. The expected
    // value is level 40 of 255 under the ceiling of 30: 40 / 255 * 30 = 4.70588.
    EXPECT_EQ(map.heights[0], 4.7058825f);
}

TEST(GenerateRandom, NoOctavesGivesTheMiddleLevelEverywhere)
{
    CapturedLog log;
    // Zero and negative counts must act alike. The smallest int is the one that overflows when
    // negated or reduced by one.
    for (const int octaves : {0, -1, std::numeric_limits<int>::min()}) {
        HeightMap map(13, 7, 30.0f);
        map.GenerateRandom(5, 1.5f, 0.6f, octaves);
        // Level 128 of 255 under a ceiling of 30: 128 / 255 * 30 = 15.0588. With every cell the
        // same, lowest and highest must both equal it too.
        for (int i = 0; i < 13 * 7; ++i)
            ASSERT_EQ(map.heights[i], 15.058824f) << "octaves " << octaves << " cell " << i;
        EXPECT_EQ(map.lowest, 15.058824f);
        EXPECT_EQ(map.highest, 15.058824f);
    }
}

TEST(GenerateRandom, LogsTheMeasuredRange)
{
    CapturedLog log;
    HeightMap map(kDemo.width, kDemo.height, kDemo.maxHeight);
    // Remembers what the log holds once the map is constructed, so that the text cut out below is
    // only what GenerateRandom adds.
    const std::string before = log.Text();
    map.GenerateRandom(1234, kDemo.scale, kDemo.persistence, kDemo.octaves);

    // Each extreme starts at the opposite end of the range, which works because elevations lie
    // between 0 and maxHeight; the first cell then replaces or equals both.
    float lowest = kDemo.maxHeight;
    float highest = 0.0f;
    for (int i = 0; i < kDemo.width * kDemo.height; ++i) {
        lowest = std::min(lowest, map.heights[i]);
        highest = std::max(highest, map.heights[i]);
    }
    EXPECT_EQ(map.lowest, lowest);
    EXPECT_EQ(map.highest, highest);
    EXPECT_LT(lowest, highest);

    // The range is compared as text, so this stream's default float formatting has to agree with
    // the logger's. The line number inside the brackets is deliberately left out of the match.
    std::ostringstream message;
    message << "] : INFO: New height map created. Height min: " << lowest << " max: " << highest << "\n";
    const std::string line = log.Text().substr(before.size());
    EXPECT_EQ(line.rfind(".\\HeightMap [", 0), 0u) << line;
    EXPECT_NE(line.find(message.str()), std::string::npos) << line;
    // The first newline being the last character means that exactly one line was written.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

TEST(GenerateRandom, SeedShiftsTheLatticeIndex)
{
    CapturedLog log;
    // With scale equal to the size, every cell of the single octave sits on a lattice point.
    constexpr int kSize = 16;
    // One octave on lattice points leaves the bare lattice value, looked up by column + 57 * row +
    // seed. Cell 2,3 with seed 321 reads index 2 + 171 + 321 = 494. Seed 322 reads 495 there,
    // which is cell 3,3 of the first map, and seed 378 reads 551, which is cell 2,4.
    const Arguments base{kSize, kSize, 30.0f, 321, static_cast<float>(kSize), 0.6f, 1};
    const std::vector<float> s = Generate(base);
    Arguments shifted = base;
    shifted.seed = base.seed + 1;
    const std::vector<float> sPlus1 = Generate(shifted);
    shifted.seed = base.seed + 57;
    const std::vector<float> sPlus57 = Generate(shifted);

    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            const int i = r * kSize + c;
            const float onLattice = value_noise::LevelElevation(
                value_noise::QuantiseToLevel(IntegerNoise(c + 57 * r + base.seed)), base.maxHeight);
            ASSERT_EQ(s[i], onLattice) << c << "," << r;
            // The last column has no right-hand neighbour: i + 1 would be the start of the next
            // row, whose index is not one higher. In the last row i + kSize would run past the
            // end.
            if (c + 1 < kSize) {
                ASSERT_EQ(sPlus1[i], s[i + 1]) << c << "," << r;
            }
            if (r + 1 < kSize) {
                ASSERT_EQ(sPlus57[i], s[i + kSize]) << c << "," << r;
            }
        }
    }
}

TEST(GenerateRandom, SameArgumentsSameMapAndEveryElevationIsALevel)
{
    CapturedLog log;
    std::set<float> levels;
    // Computed in double and rounded to float once, because the lookup below is exact: an
    // elevation one bit away from its level would not be found.
    for (int q = 0; q < 256; ++q)
        levels.insert(static_cast<float>(q / 255.0 * kDemo.maxHeight));

    Arguments a = kDemo;
    a.seed = 1999;
    const std::vector<float> first = Generate(a);
    const std::vector<float> second = Generate(a);
    EXPECT_EQ(first, second);
    std::set<float> seen;
    for (const float v : first) {
        ASSERT_EQ(levels.count(v), 1u) << v;
        seen.insert(v);
    }
    // A flat map would pass the level check as well, so more than one level has to occur.
    EXPECT_GT(seen.size(), 1u);

    a.seed = 1998;
    EXPECT_NE(Generate(a), first);
}

TEST(GenerateRandomExactness, DemoMapsMatchTheLiteralEvaluation)
{
    CapturedLog log;
    for (const int seed : {0, 1, 1033, 1999}) {
        Arguments a = kDemo;
        a.seed = seed;
        EXPECT_TRUE(MatchesReference(a));
    }
}

TEST(GenerateRandomExactness, ManySeedsSizesOctavesAndPersistences)
{
    CapturedLog log;
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {7, 5}, {16, 16}, {33, 9}, {5, 40}, {300, 2}};
    const float scales[] = {1.5f, 0.3f, 4.0f, 9.75f, 37.0f, -2.5f};
    const float persistences[] = {0.6f, 0.25f, 0.5f, 0.9f, 1.0f, 1.7f, -0.6f};
    const float maxHeights[] = {30.0f, 1.0f, 255.0f, 7.3f};
    // The lists are stepped through at different rates to vary the mix. Sizes and scales both have
    // six entries, so the scale moves on only every third case; otherwise each size would meet a
    // single scale. Case 10 is a 5x40 map with ceiling 255, seed -2930, scale 9.75, persistence
    // 0.9 and one octave. Octaves run from 0 to 8, and seeds from -3000 to 17993.
    for (int i = 0; i < 3000; ++i) {
        const auto size = sizes[i % std::size(sizes)];
        const Arguments a{size.width,
                          size.height,
                          maxHeights[i % std::size(maxHeights)],
                          i * 7 - 3000,
                          scales[(i / 3) % std::size(scales)],
                          persistences[i % std::size(persistences)],
                          i % 9};
        ASSERT_TRUE(MatchesReference(a));
    }
}

TEST(GenerateRandomExactness, WrappingSeedsAndHostileArguments)
{
    CapturedLog log;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Seeds near the top of int overflow once the lattice index is added: kMax - 60 leaves room
    // for 60, and a single lattice row already adds 57. Scales such as 1e30 and infinity carry
    // coordinates beyond int, where a plain float to int cast is undefined. Under the ceiling of
    // -30, level 0 is 0 / 255 * -30 = -0.0, which only a comparison of bits tells from 0.0.
    const Arguments cases[] = {
        {19, 11, 30.0f, kMax, 1.5f, 0.6f, 7},
        {19, 11, 30.0f, kMax - 60, 3.0f, 0.6f, 8},
        {19, 11, 30.0f, kMin, 1.5f, 0.6f, 7},
        {19, 11, 30.0f, kMin + 3, -1.5f, 0.6f, 5},
        {19, 11, 30.0f, 42, 3e9f, 0.6f, 3},
        {19, 11, 30.0f, 42, 1e30f, 0.6f, 3},
        {19, 11, 30.0f, 42, 1.5f, 0.6f, 40},
        {19, 11, 30.0f, 42, kNaN, 0.6f, 4},
        {19, 11, 30.0f, 42, kInfinity, 0.6f, 4},
        {19, 11, 30.0f, 42, 1.5f, kNaN, 4},
        {19, 11, 30.0f, 42, 1.5f, 1e20f, 4},
        {19, 11, 0.0f, 42, 1.5f, 0.6f, 7},
        {19, 11, -30.0f, 42, 1.5f, 0.6f, 7},
    };
    for (const Arguments& a : cases)
        EXPECT_TRUE(MatchesReference(a));
}

// Rows shared out over pools of one to eight threads give the literal elevations every time, on
// maps cut into one band, several bands with a short last one, and, optimised, the largest map.
TEST(GenerateRandomExactness, AnyNumberOfThreadsGivesTheLiteralElevations)
{
    CapturedLog log;
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
    // At 2048 a side the map has 4,194,304 cells and is generated once for each thread count,
    // besides the reference; the 300 below makes it 90,000.
    constexpr int kLargest = 2048;
#else
    constexpr int kLargest = 300;
#endif
    const Arguments cases[] = {{40, 30, 30.0f, 17, 1.5f, 0.6f, 7},
                               {300, 130, 30.0f, 1999, 1.5f, 0.6f, 7},
                               {513, 200, 12.0f, -5, 7.0f, 0.45f, 12},
                               {kLargest, kLargest, 30.0f, 421, 1.5f, 0.6f, 7}};
    for (const Arguments& a : cases) {
        // Worked out once per case, outside the thread loop, since the expected map does not
        // depend on the pool.
        const std::vector<float> reference = reference_noise::GenerateElevations(
            a.width, a.height, a.maxHeight, a.seed, a.scale, a.persistence, a.octaves);
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            ThreadPool pool(threads);
            HeightMap map(a.width, a.height, a.maxHeight);
            map.GenerateRandom(a.seed, a.scale, a.persistence, a.octaves, pool);
            const std::vector<float> fast(map.heights, map.heights + static_cast<std::size_t>(a.width) * a.height);
            for (std::size_t i = 0; i < fast.size(); ++i) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(fast[i]), std::bit_cast<std::uint32_t>(reference[i]))
                    << Describe(a) << " on " << threads << " threads: cell " << i % a.width << "," << i / a.width;
            }
            // The extremes need their own check: cells can all be right while the range misses a
            // band or loses an update between threads.
            EXPECT_EQ(map.lowest, *std::min_element(reference.begin(), reference.end()));
            EXPECT_EQ(map.highest, *std::max_element(reference.begin(), reference.end()));
        }
    }
}
