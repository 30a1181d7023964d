// Blend maps painted from whole height fields: a flat map wears one ground everywhere, a cliff
// wears rock along its face and nowhere else, and flow and deposition move the grounds.
#include <gtest/gtest.h>

#include <vector>

#include "erosion/ErosionMaps.h"
#include "grounds/GroundPainting.h"
#include "threads/ThreadPool.h"

namespace {

// The tests below name columns up to 47 and rows up to 20 by number, so a smaller side would index
// past the end of the images.
constexpr int kSide = 48;

// Gathers one texel's weights back out of the blend maps. They lie three to a texel in each map,
// so ground k is channel k % 3 of map k / 3. For x 11, z 20 in a map 48 wide, i is (20 * 48 + 11)
// * 3 = 2913, and ground 4 is byte 2914 of map 1. Nothing checks x or z against the image.
Ground StrongestAt(const BlendImages& images, int x, int z)
{
    GroundWeights weights{};
    const std::size_t i = (static_cast<std::size_t>(z) * images.width + x) * 3;
    for (int k = 0; k < kGroundCount; ++k)
        weights[k] = images.rgb[static_cast<std::size_t>(k / 3)][i + static_cast<std::size_t>(k % 3)];
    return StrongestGround(weights);
}

// Keeps only a pointer into the vector, which must hold kSide * kSide heights and outlive both the
// result and the painting; a temporary passed here would dangle. Erosion is left as GroundHeights
// sets it.
GroundHeights Ground30(const std::vector<float>& heights)
{
    GroundHeights ground;
    ground.heights = heights.data();
    ground.width = kSide;
    ground.height = kSide;
    ground.maxHeight = 30.0f;
    ground.directionToSun = {-1.0f, 1.0f, -1.0f};
    return ground;
}

}  // namespace

TEST(GroundPainting, AFlatMapWearsGrassEverywhereAndEveryTexelSumsTo255)
{
    const std::vector<float> flat(kSide * kSide, 6.0f);
    ThreadPool pool(2);
    const BlendImages images = PaintBlendMaps(Ground30(flat), pool);
    ASSERT_EQ(images.width, kSide);
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            ASSERT_EQ(StrongestAt(images, x, z), kGrass);
            const std::size_t i = (static_cast<std::size_t>(z) * kSide + x) * 3;
            // An int, because a byte would wrap: a texel summing to 256 would read as 0 and hide
            // by how much it missed.
            int total = 0;
            for (const std::vector<std::uint8_t>& map : images.rgb)
                total += map[i] + map[i + 1] + map[i + 2];
            ASSERT_EQ(total, 255);
        }
}

TEST(GroundPainting, ACliffWearsRockOnItsFaceAndNowhereElse)
{
    // Low ground west of column 24, high ground east of it, the face four cells wide.
    std::vector<float> cliff(kSide * kSide);
    // Columns 22 to 25 come out as 7, 9, 11 and 13, a climb of 2 per cell from the 5 of column 21.
    // Column 25 is already level with the high ground.
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            cliff[static_cast<std::size_t>(z) * kSide + x] = x < 22 ? 5.0f : (x > 25 ? 13.0f : 5.0f + 2.0f * (x - 21));
    ThreadPool pool(2);
    const BlendImages images = PaintBlendMaps(Ground30(cliff), pool);
    for (int z = 0; z < kSide; ++z) {
        for (int x = 22; x <= 25; ++x) {
            const Ground g = StrongestAt(images, x, z);
            ASSERT_TRUE(g == kRock || g == kCliff) << "face at " << x << "," << z << " wears " << g;
        }
        // Columns 0 and 47 are the map's edges, where a cell has a neighbour on one side only.
        // Columns 18 to 21 and 26 to 29 go unprobed, so the test does not fix how far the rock
        // fades out beside the face.
        for (int x : {0, 10, 17, 30, 40, 47}) {
            const Ground g = StrongestAt(images, x, z);
            ASSERT_TRUE(g != kRock && g != kCliff) << "open ground at " << x << "," << z << " wears " << g;
        }
    }
}

TEST(GroundPainting, StrongFlowAndLaidSoilChangeTheGround)
{
    const std::vector<float> flat(kSide * kSide, 8.0f);
    ErosionMaps maps;
    maps.width = maps.height = kSide;
    maps.flow.assign(kSide * kSide, 0.01f);
    maps.deposition.assign(kSide * kSide, 0.0f);
    for (int z = 0; z < kSide; ++z) {
        for (int x = 8; x < 14; ++x)
            maps.flow[static_cast<std::size_t>(z) * kSide + x] = 50.0f;
        for (int x = 30; x < 38; ++x)
            maps.deposition[static_cast<std::size_t>(z) * kSide + x] = 0.6f;
    }
    GroundHeights ground = Ground30(flat);
    // Held by address, so maps has to stay alive and unchanged until PaintBlendMaps returns.
    ground.erosion = &maps;
    ThreadPool pool(2);
    const BlendImages images = PaintBlendMaps(ground, pool);
    // Each probe sits well inside its strip: 11 in the flow of columns 8 to 13, 34 in the soil of
    // columns 30 to 37, and 22 in the untouched ground between, eight columns or more from either.
    EXPECT_EQ(StrongestAt(images, 11, 20), kDirt);
    EXPECT_EQ(StrongestAt(images, 34, 20), kGravel);
    EXPECT_EQ(StrongestAt(images, 22, 20), kGrass);
}
