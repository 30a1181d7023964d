// The calculated blend map: one A8R8G8B8 texel per grid point, blue/green/red marking the
// height bands [0, 2], [2, 6] and [6, highest], both ends included.
#include <gtest/gtest.h>

#include "TerrainTestSupport.h"

using namespace terrain_test;

namespace {

// A8R8G8B8 is one little-endian 32-bit value, so in memory its bytes run blue, green, red, alpha;
// the fields must keep that order for BlendMapOf to fill them by position.
struct Texel {
    BYTE blue, green, red, alpha;
};

// Calculates the map of an attached terrain and reads it back row by row, so grid point (x, z) is
// texel z * width + x, the same index as in HeightMap::heights.
std::vector<Texel> BlendMapOf(Terrain& terrain)
{
    terrain.CalculateBlendMap();
    const int width = terrain.Heights()->width, height = terrain.Heights()->height;
    const std::vector<BYTE> bytes = ReadTexels(terrain.CalculatedBlendMap(), width, height, 4);
    std::vector<Texel> texels;
    // The bound is written as k + 3 because size() is unsigned: size() - 3 would wrap round on an
    // empty read.
    for (size_t k = 0; k + 3 < bytes.size(); k += 4)
        texels.push_back({bytes[k], bytes[k + 1], bytes[k + 2], bytes[k + 3]});
    return texels;
}

}  // namespace

TEST(BlendMap, IsAnArgbTextureOfTheGridSize)
{
    DevicePtr device = MakeNullDevice();
    // Width and height differ, so a swap of the two would show.
    auto map = MakeFlatMap(48, 20, 3.0f);
    Terrain terrain;
    terrain.Attach(device.get(), map.get(), terrain.DirToLight());
    terrain.CalculateBlendMap();
    ASSERT_NE(terrain.CalculatedBlendMap(), nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(SUCCEEDED(terrain.CalculatedBlendMap()->GetLevelDesc(0, &desc)));
    EXPECT_EQ(desc.Width, 48u);
    EXPECT_EQ(desc.Height, 20u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

TEST(BlendMap, HeightsStrictlyBetweenTwoAndSixAreGreenOnly)
{
    DevicePtr device = MakeNullDevice();
    // The remainder lies within 0 to 99, so heights stay between 2.001 and about 5.951, clear of
    // both band ends.
    auto map = MakeHeightMap(32, 32, [](int x, int z) { return 2.001f + 3.99f * ((x * 31 + z * 17) % 100) / 100.0f; });
    Terrain terrain;
    terrain.Attach(device.get(), map.get(), terrain.DirToLight());
    for (const Texel& t : BlendMapOf(terrain)) {
        ASSERT_EQ(t.green, 255);
        ASSERT_EQ(t.blue, 0);
        ASSERT_EQ(t.red, 0);
        ASSERT_EQ(t.alpha, 0);
    }
}

TEST(BlendMap, BandsIncludeBothEnds)
{
    struct Case {
        float height;
        float highest;
        BYTE blue, green, red;
    };
    // The shared ends belong to two bands: 2 is blue and green, 6 is green and red. With highest 5
    // the red band [6, 5] is empty, and -0.5, or 21 over a highest of 20, lies in no band.
    const Case cases[] = {
        {-0.5f, 20.0f, 0, 0, 0},   {0.0f, 20.0f, 255, 0, 0},   {1.0f, 20.0f, 255, 0, 0},
        {2.0f, 20.0f, 255, 255, 0}, {4.0f, 20.0f, 0, 255, 0},   {6.0f, 20.0f, 0, 255, 255},
        {13.0f, 20.0f, 0, 0, 255},  {20.0f, 20.0f, 0, 0, 255},  {6.0f, 6.0f, 0, 255, 255},
        {5.0f, 5.0f, 0, 255, 0},    {21.0f, 20.0f, 0, 0, 0},
    };
    DevicePtr device = MakeNullDevice();
    for (const Case& c : cases) {
        // The probed height sits at (3, 2) of an otherwise green map.
        auto map = MakeHeightMap(8, 8, [&c](int x, int z) { return (x == 3 && z == 2) ? c.height : 4.0f; });
        // Set by hand before the calculation, so that a probed height can lie above the stated
        // highest.
        map->highest = c.highest;
        Terrain terrain;
        terrain.Attach(device.get(), map.get(), terrain.DirToLight());
        const std::vector<Texel> texels = BlendMapOf(terrain);
        const Texel& t = texels[2 * 8 + 3];
        EXPECT_EQ(t.blue, c.blue) << "height " << c.height << " highest " << c.highest;
        EXPECT_EQ(t.green, c.green) << "height " << c.height << " highest " << c.highest;
        EXPECT_EQ(t.red, c.red) << "height " << c.height << " highest " << c.highest;
        EXPECT_EQ(t.alpha, 0);
        EXPECT_EQ(texels[0].green, 255);
    }
}

TEST(BlendMap, NoRedAnywhereWhenTheHighestPointIsBelowSix)
{
    DevicePtr device = MakeNullDevice();
    // Multiples of 0.5 from 0 to 5.5; (11, 0) gives 5.5 * 11 / 11, exactly the highest.
    auto map = MakeHeightMap(32, 32, [](int x, int z) { return 5.5f * ((x + z) % 12) / 11.0f; });
    ASSERT_EQ(map->highest, 5.5f);
    Terrain terrain;
    terrain.Attach(device.get(), map.get(), terrain.DirToLight());
    for (const Texel& t : BlendMapOf(terrain))
        ASSERT_EQ(t.red, 0);
}

TEST(BlendMap, TheHighestPointIsRedWhenItReachesSix)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(32, 32, [](int x, int z) { return 27.25f * ((x * 3 + z) % 40) / 39.0f; });
    Terrain terrain;
    terrain.Attach(device.get(), map.get(), terrain.DirToLight());
    const std::vector<Texel> texels = BlendMapOf(terrain);
    int highestPoints = 0;
    for (size_t k = 0; k < texels.size(); ++k) {
        // Exact comparison works because the highest is one of the stored heights, reached for
        // example at (13, 0), where 13 * 3 = 39.
        if (map->heights[k] == map->highest) {
            ++highestPoints;
            EXPECT_EQ(texels[k].red, 255);
        }
    }
    EXPECT_GT(highestPoints, 0);
}
