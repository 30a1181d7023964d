// Erosion as a build step: off touches nothing, a stop leaves the map as it was, a finished run
// takes the eroded ground and its new extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "erosion/ErosionFixtures.h"
#include "erosion/HeightMapErosion.h"
#include "heightfield/HeightMap.h"
#include "threads/ThreadPool.h"

namespace {

// Puts ErodeHeightMap through its three outcomes on a 32 x 32 map: switched off, stopped by the
// callback and finished. Fill copies the hills into the map's own array, which must already have
// room for them, and MapHolds later compares that array byte for byte with the same hills.
void Fill(HeightMap& map, const std::vector<float>& heights)
{
    std::copy(heights.begin(), heights.end(), map.heights);
}

bool MapHolds(const HeightMap& map, const std::vector<float>& heights)
{
    return std::memcmp(map.heights, heights.data(), heights.size() * sizeof(float)) == 0;
}

}  // namespace

TEST(HeightMapErosion, OffTouchesNothing)
{
    HeightMap map(32, 32, 30.0f);
    const std::vector<float> hills = RollingHills(32, 32, 30.0f);
    Fill(map, hills);
    ThreadPool pool(2);
    // Default settings are the off case, and the empty result tells the caller that nothing was
    // eroded.
    EXPECT_FALSE(ErodeHeightMap(map, ErosionSettings{}, pool, {}));
    EXPECT_TRUE(MapHolds(map, hills));
}

TEST(HeightMapErosion, AStopLeavesTheMapAsItWas)
{
    HeightMap map(32, 32, 30.0f);
    const std::vector<float> hills = RollingHills(32, 32, 30.0f);
    Fill(map, hills);
    ErosionSettings settings;
    settings.iterations = 50;
    ThreadPool pool(2);
    int asked = 0;
    const auto stopHalfWay = [&asked](float done) {
        ++asked;
        return done < 0.5f;
    };
    EXPECT_FALSE(ErodeHeightMap(map, settings, pool, stopHalfWay));
    // The counts fit one question before each step: shares 0/50 to 24/50 go on, and 25/50 is no
    // longer below 0.5, which makes 26.
    EXPECT_EQ(asked, 26);
    EXPECT_TRUE(MapHolds(map, hills));
}

TEST(HeightMapErosion, AFinishedRunTakesTheErodedGroundAndItsExtremes)
{
    HeightMap map(32, 32, 30.0f);
    const std::vector<float> hills = RollingHills(32, 32, 30.0f);
    Fill(map, hills);
    ErosionSettings settings;
    settings.iterations = 50;
    ThreadPool pool(2);
    const std::optional<ErosionMaps> maps = ErodeHeightMap(map, settings, pool, [](float) { return true; });
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->width, 32);
    EXPECT_EQ(maps->flow.size(), hills.size());
    EXPECT_FALSE(MapHolds(map, hills));
    // Erosion moves the extremes, so the stored ones must match a fresh scan of the array.
    EXPECT_EQ(map.lowest, *std::min_element(map.heights, map.heights + hills.size()));
    EXPECT_EQ(map.highest, *std::max_element(map.heights, map.heights + hills.size()));
}
