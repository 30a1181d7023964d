// The paint brush: the chosen ground's weight grows, the others shrink, and every texel touched
// keeps nine weights summing to 255, as Terrain.fx reads them.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "BrushTestSupport.h"

using namespace brush_test;

namespace {

// Paints dabs into small blend maps through their views and reads the nine weights of a texel back
// with ReadWeights. The sharing out of whole weights is checked first by itself, then through
// ApplyPaintDab, and last the way back from changed texels to grid points. Brush centres and radii
// are in grid points while the returned rectangles are in texels, so the expected numbers depend
// on the ratio of the two sizes.
int Sum(const std::array<int, kGroundCount>& w)
{
    return std::accumulate(w.begin(), w.end(), 0);
}

TEST(NormalisedWeights, SumExactlyToTheWholeForAnyShares)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    for (int trial = 0; trial < 2000; ++trial) {
        std::array<float, kGroundCount> shares{};
        // Every third trial draws shares below a thousandth, so the result must depend on their
        // proportions and not on their size.
        for (float& s : shares)
            s = trial % 3 == 0 ? share(random) * share(random) * 1e-3f : share(random);
        const std::array<int, kGroundCount> w = NormalisedWeights(shares, 0);
        // Rounding each share by itself would miss the sum: nine equal shares are 28.33 each, and
        // nine times 28 is only 252. Three of them have to take 29, which is why a weight may be
        // off by up to one below.
        ASSERT_EQ(Sum(w), kWeightTotal);
        const float total = std::accumulate(shares.begin(), shares.end(), 0.0f);
        for (int g = 0; g < kGroundCount; ++g)
            EXPECT_LE(std::fabs(static_cast<float>(w[g]) - shares[g] / total * 255.0f), 1.0f);
    }
    // Nothing at all, or nothing usable, goes to the fallback ground.
    const std::array<float, kGroundCount> none{};
    EXPECT_EQ(NormalisedWeights(none, 4)[4], kWeightTotal);
    std::array<float, kGroundCount> broken{};
    // One NaN would spoil a plain total and a negative share would lower it, so neither may count.
    broken.fill(std::nanf(""));
    broken[0] = -1.0f;
    EXPECT_EQ(NormalisedWeights(broken, 2)[2], kWeightTotal);
}

TEST(GroundPaint, RaisesTheChosenGroundLowersTheOthersAndKeepsTheSum)
{
    for (int ground = 0; ground < kGroundCount; ++ground) {
        // The map starts with a ground other than the painted one, so the painted weight starts at
        // 0 and any weight at the centre comes from the dab.
        BlendMaps maps(32, ground == 1 ? 5 : 1);
        BlendLayers layers = maps.Layers();
        BrushSettings settings;
        settings.mode = BrushMode::Paint;
        settings.ground = ground;
        settings.radius = 16.0f;  // grid points: the map is 64 x 64, two per texel
        settings.strength = 0.5f;
        const GridRect changed = ApplyPaintDab(layers, 64, 64, settings, DabAt(32.0f, 32.0f, 0.1f));
        // Two grid points make a texel, so the centre is at 16 and the radius is 8 in texels. The
        // brush spans 8 to 24, which holds the texel centres 8.5 to 23.5, that is texels 8 to 23.
        EXPECT_EQ(changed, (GridRect{8, 8, 23, 23})) << ground;
        const int before = ground == 1 ? 5 : 1;
        const std::array<int, kGroundCount> centre = ReadWeights(layers, 16, 16);
        EXPECT_GT(centre[ground], 0) << ground;
        EXPECT_LT(centre[before], kWeightTotal) << ground;
        for (int z = 0; z < 32; ++z) {
            for (int x = 0; x < 32; ++x) {
                const std::array<int, kGroundCount> w = ReadWeights(layers, x, z);
                ASSERT_EQ(Sum(w), kWeightTotal) << x << "," << z;
                if (!changed.Contains(x, z)) {
                    EXPECT_EQ(w[before], kWeightTotal);
                }
            }
        }
        // Alpha is never written.
        for (const auto& map : maps.maps)
            for (size_t i = 3; i < map.size(); i += 4)
                ASSERT_EQ(map[i], 0);
    }
}

TEST(GroundPaint, LongFullStrengthPaintingEndsWithTheGroundAloneAndUnweightedTexelsCountAsGrass)
{
    BlendMaps maps(16, 0);
    for (auto& map : maps.maps)
        std::fill(map.begin(), map.end(), 0);  // no weight anywhere: the shader shows grass
    BlendLayers layers = maps.Layers();
    BrushSettings settings;
    settings.mode = BrushMode::Paint;
    settings.ground = 8;
    settings.radius = 100.0f;
    settings.strength = 1.0f;
    // With no falloff the whole brush works at full strength, and a radius of 100 takes in the
    // entire map, so the corners change as fast as the middle.
    settings.falloff = 0.0f;
    ApplyPaintDab(layers, 16, 16, settings, DabAt(8.0f, 8.0f, 0.05f));
    const std::array<int, kGroundCount> early = ReadWeights(layers, 8, 8);
    EXPECT_GT(early[1], early[8]);  // grass still leads after a short dab
    EXPECT_EQ(Sum(early), kWeightTotal);
    // Ten seconds of painting in all. The weights are whole numbers, so rounding could stall a
    // texel just short of the end; the check below wants exactly 255 in every one.
    for (int k = 0; k < 100; ++k)
        ApplyPaintDab(layers, 16, 16, settings, DabAt(8.0f, 8.0f, 0.1f));
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(ReadWeights(layers, x, z)[8], kWeightTotal);
}

TEST(GroundPaint, WorksInWorldUnitsOnMapsOfAnySizeAndRefusesWhatItCannotReach)
{
    // The same brush covers the same share of the terrain whatever the blend map's size.
    for (int side : {16, 64, 256}) {
        BlendMaps maps(side, 0);
        BlendLayers layers = maps.Layers();
        BrushSettings settings;
        settings.mode = BrushMode::Paint;
        settings.ground = 3;
        settings.radius = 32.0f;
        const GridRect changed = ApplyPaintDab(layers, 256, 256, settings, DabAt(128.0f, 128.0f, 0.1f));
        // The brush is 64 of 256 points wide, a quarter of the terrain: about 4 texels of 16 or 64
        // of 256. The tolerance is two texels, as the edges fall on whole ones.
        const float covered = static_cast<float>(changed.x1 - changed.x0 + 1) / static_cast<float>(side);
        EXPECT_NEAR(covered, 64.0f / 256.0f, 2.0f / static_cast<float>(side)) << side;
        EXPECT_TRUE(ApplyPaintDab(layers, 256, 256, settings, DabAt(-100.0f, 5.0f, 0.1f)).Empty());
        EXPECT_TRUE(ApplyPaintDab(layers, 256, 256, settings, DabAt(std::nanf(""), 5.0f, 0.1f)).Empty());
    }
    BlendMaps maps(16, 0);
    BlendLayers missing = maps.Layers();
    // A texel's nine weights are spread over the three maps, so with one of them gone the sum
    // could not be kept.
    missing.bits[2] = nullptr;
    BrushSettings settings;
    settings.mode = BrushMode::Paint;
    EXPECT_TRUE(ApplyPaintDab(missing, 16, 16, settings, DabAt(8.0f, 8.0f, 0.1f)).Empty());
}

TEST(GroundPaint, GridPointsOfTexelsCoverWhatTheFilterReads)
{
    // Texel 10 has its centre at 10.5 x 2 = 21 and texel 11 at 23. Filtering blends towards the
    // neighbouring texel, two points further each way, which gives 19 to 25; z runs from 41 - 2 to
    // 43 + 2 likewise. The next case is cut off at the map's edge.
    EXPECT_EQ(GridPointsOfTexels({10, 20, 11, 21}, 128, 128, 256, 256), (GridRect{19, 39, 25, 45}));
    EXPECT_EQ(GridPointsOfTexels({0, 0, 127, 127}, 128, 128, 256, 256), (GridRect{0, 0, 255, 255}));
    EXPECT_TRUE(GridPointsOfTexels(GridRect{}, 128, 128, 256, 256).Empty());
}

}  // namespace
