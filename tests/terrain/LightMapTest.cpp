// The light map's observable rules: format, lit and shadowed values, borders, smoothing
// arithmetic, progress reports, and the light directions with known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ReferenceLightMap.h"
#include "TerrainTestSupport.h"
#include "terrain/lightmap/LightMapSmoothing.h"
#include "terrain/lightmap/ShadowCaster.h"

using namespace terrain_test;

namespace {

// Returns the direction from the ground towards the light, which is the sense CutTerrain takes.
// The light travels along (1, -1, 1), so the negated unit vector is about (-0.577, 0.577, -0.577),
// with a positive y meaning light from above.
D3DXVECTOR3 DemoDirToLight()
{
    D3DXVECTOR3 light(1.0f, -1.0f, 1.0f);
    D3DXVec3Normalize(&light, &light);
    return -light;
}

// Runs the whole calculation, ray pass and smoothing, then reads back one byte per texel, row by
// row, so texel (x, z) is at z * width + x. Tests that need the unsmoothed values call
// CastLightMapRays themselves.
std::vector<BYTE> LightMapOf(Terrain& terrain)
{
    terrain.CalculateLightMap();
    return ReadTexels(terrain.LightMap(), terrain.Heights()->width, terrain.Heights()->height, 1);
}

// A wall three units high along z = wallRow, everything else flat at 0.
float Wall(int x, int z, int wallRow)
{
    // The wall covers columns 3 to 59 only, so on a 64-wide map both its ends are open and light
    // can pass around them.
    return (z == wallRow && x > 2 && x < 60) ? 3.0f : 0.0f;
}

}  // namespace

TEST(LightMap, IsAnL8TextureOfTheGridSize)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(40, 24);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 3);
    terrain.CalculateLightMap();
    ASSERT_NE(terrain.LightMap(), nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(SUCCEEDED(terrain.LightMap()->GetLevelDesc(0, &desc)));
    EXPECT_EQ(desc.Width, 40u);
    EXPECT_EQ(desc.Height, 24u);
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    // Compared for equality, so any additional usage flag fails the test too.
    EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // A single level means there is no mip chain that would have to be refilled after the texels
    // change.
    EXPECT_EQ(terrain.LightMap()->GetLevelCount(), 1u);
}

TEST(LightMap, FlatGroundIsLitEverywhereUnderAnyLightFromAbove)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(64, 64, 3.0f);
    // Straight above, diagonal, and a grazing light only about 3 degrees over the horizon (0.05 up
    // for 0.95 along). The last is the most likely to make flat ground shadow itself.
    const D3DXVECTOR3 directions[] = {{0.0f, 1.0f, 0.0f}, DemoDirToLight(), {0.3f, 0.05f, -0.9f}};
    for (const D3DXVECTOR3& toLight : directions) {
        Terrain terrain;
        CutTerrain(terrain, device.get(), map.get(), toLight, 4);
        for (BYTE texel : LightMapOf(terrain))
            ASSERT_EQ(texel, 255);
    }
}

TEST(LightMap, LightStraightDownLeavesBumpyGroundFullyLit)
{
    DevicePtr device = MakeNullDevice();
    // Heights run between 5 and 25. A vertical ray leaving a height field cannot meet it again, so
    // however steep the bumps are, no texel may darken.
    auto map = MakeHeightMap(64, 64, [](int x, int z) { return 15.0f + 10.0f * std::sin(x * 0.7f) * std::cos(z * 0.4f); });
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 5);
    for (BYTE texel : LightMapOf(terrain))
        ASSERT_EQ(texel, 255);
}

TEST(LightMap, LightFromBelowShadowsEveryPointInAPatch)
{
    // The shadow ray goes down into the point's own ground; only the far column and row, which
    // lie in no patch's cells, stay lit.
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(32, 32, 1.0f);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, -1.0f, 0.0f), 4);
    // Starts out fully lit, so a shadowed value can only have been written by the cast.
    std::vector<BYTE> rays(32 * 32, kLitTexel);
    CastLightMapRays(terrain.Patches(), 32, 32, terrain.DirToLight(), rays.data(), 32, nullptr);
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(rays[static_cast<size_t>(z * 32 + x)], (x == 31 || z == 31) ? kLitTexel : kShadowedTexel)
                << x << "," << z;
}

TEST(LightMap, AWallCastsAShadowOnTheSideAwayFromTheLight)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(64, 64, [](int x, int z) { return Wall(x, z, 30); });
    Terrain terrain;
    // The light comes from -z at 45 degrees: rays from the two rows beyond the wall pass below
    // its top; the third row's ray clears it by the lift.
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, -1.0f), 4);
    std::vector<BYTE> rays(64 * 64, kLitTexel);
    CastLightMapRays(terrain.Patches(), 64, 64, terrain.DirToLight(), rays.data(), 64, nullptr);
    // Towards the light a ray climbs one unit per row. From row 31 it reaches the wall at height 1
    // and from row 32 at height 2, both under the top at 3; from row 33 it arrives at 3 plus the
    // lift and passes.
    EXPECT_EQ(rays[31 * 64 + 30], kShadowedTexel);
    EXPECT_EQ(rays[32 * 64 + 30], kShadowedTexel);
    EXPECT_EQ(rays[33 * 64 + 30], kLitTexel);
    // Row 29 is on the light's side, so its ray leads away from the wall; row 40 is behind it, but
    // its ray is already 10 units up when it gets there.
    EXPECT_EQ(rays[29 * 64 + 30], kLitTexel);
    EXPECT_EQ(rays[40 * 64 + 30], kLitTexel);
    // The single probes all sit in column 30; comparing the whole map also covers the shadow's
    // edges at the wall's open ends.
    EXPECT_EQ(rays, reference::LightMapRays(terrain));
}

TEST(LightMap, BorderTexelsKeepTheirRayPassValuesAndTheFarEdgesStayLit)
{
    DevicePtr device = MakeNullDevice();
    // Light from below shadows every point inside a patch, so the borders are 128 except the
    // far column and row.
    auto map = MakeFlatMap(24, 24, 1.0f);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.2f, -1.0f, 0.1f), 3);
    const std::vector<BYTE> texels = LightMapOf(terrain);
    for (int k = 0; k < 24; ++k) {
        // Column 22 of row 0 touches a lit texel and must still read exactly 128, which it would
        // not if border texels were averaged with their neighbours.
        EXPECT_EQ(texels[static_cast<size_t>(k)], k == 23 ? 255 : 128) << "row 0, column " << k;
        EXPECT_EQ(texels[static_cast<size_t>(k * 24)], k == 23 ? 255 : 128) << "column 0, row " << k;
        EXPECT_EQ(texels[static_cast<size_t>(23 * 24 + k)], 255) << "last row, column " << k;
        EXPECT_EQ(texels[static_cast<size_t>(k * 24 + 23)], 255) << "last column, row " << k;
    }
    // Deep inside the shadowed region the smoothing keeps 128.
    EXPECT_EQ(texels[static_cast<size_t>(10 * 24 + 10)], 128);
}

TEST(LightMapSmoothing, ASingleShadowedTexelSpreadsInTheFirstPass)
{
    std::vector<BYTE> surface(9 * 9, 255);
    surface[4 * 9 + 4] = 128;
    SmoothLightMap(surface.data(), 9, 9, 9, 1, nullptr);
    // The mean of a texel and its four direct neighbours, in integer division: 1148 / 5 = 229.6,
    // cut to 229.
    const int spread = (128 + 4 * 255) / 5;
    EXPECT_EQ(spread, 229);
    EXPECT_EQ(surface[4 * 9 + 4], spread);
    // All four neighbours get the same value as the centre, so the pass must average the old
    // texels. Reading results already written in the same pass would make the later ones darker.
    for (int offset : {-1, 1, -9, 9})
        EXPECT_EQ(surface[static_cast<size_t>(4 * 9 + 4 + offset)], spread);
    // A diagonal neighbour is not part of the five-texel mean, so one pass leaves it at 255.
    EXPECT_EQ(surface[3 * 9 + 3], 255);
}

TEST(LightMapSmoothing, MatchesTheLiteralPassesAndHonoursThePitch)
{
    const int width = 13, height = 7, pitch = 16;
    std::vector<BYTE> texels(static_cast<size_t>(width) * height);
    // True for every fifth k. As 13 is no multiple of 5, the dark columns shift from row to row:
    // 0, 5, 10 in row 0, then 2, 7, 12 in row 1.
    for (size_t k = 0; k < texels.size(); ++k)
        texels[k] = (k * 37 % 5 == 0) ? 128 : 255;
    // Each row ends in three padding bytes of 7, a value no texel has. Padding that is overwritten
    // shows directly, and padding averaged in as a neighbour would pull a texel down.
    std::vector<BYTE> surface(static_cast<size_t>(pitch) * height, 7);
    for (int r = 0; r < height; ++r)
        std::copy_n(texels.begin() + r * width, width, surface.begin() + r * pitch);
    std::vector<int> passes;
    SmoothLightMap(surface.data(), width, height, pitch, kSmoothingPasses, [&](int pass) { passes.push_back(pass); });
    // Works in place on the tightly packed copy, which from here on holds the expected result.
    reference::Smooth(texels, width, height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c)
            ASSERT_EQ(surface[static_cast<size_t>(r * pitch + c)], texels[static_cast<size_t>(r * width + c)]);
        for (int c = width; c < pitch; ++c)
            ASSERT_EQ(surface[static_cast<size_t>(r * pitch + c)], 7) << "padding touched";
    }
    // The callback gets the zero-based pass number, once per pass and in order.
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 2}));
}

TEST(LightMap, ProgressOncePerRowThenOncePerSmoothingPass)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(256, 256);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), DemoDirToLight(), 10);
    // Created after the terrain is cut and before the calculation, so the total checked at the end
    // counts only reports made by the light map.
    ProgressCapture progress;
    terrain.CalculateLightMap();
    const std::vector<float> casting = progress.FractionsOf("Calculating Lightmap");
    ASSERT_EQ(casting.size(), 3u + 256u) << "three steps of the caster's set-up, then the rows";
    // One bar for the whole light map: the set-up's steps, then the rows evenly, then the passes.
    EXPECT_EQ(casting.front(), 0.0f);
    // Four entries: the three set-up steps and the first row, so the hand-over between them may
    // not step backwards either.
    EXPECT_TRUE(std::is_sorted(casting.begin(), casting.begin() + 4));
    const std::vector<float> rows(casting.begin() + 3, casting.end());
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_NEAR(rows[r] - rows[r - 1], rows[1] - rows[0], 1e-6f) << r;
    EXPECT_GT(rows.back(), 0.9f);
    const std::vector<float> passes = progress.FractionsOf("Smoothing the Lightmap");
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_GT(passes.front(), rows.back());
    EXPECT_TRUE(std::is_sorted(passes.begin(), passes.end()));
    EXPECT_LT(passes.back(), 1.0f);
    // 3 set-up steps + 256 rows + 3 passes = 262, which leaves no room for a report under another
    // title.
    ASSERT_EQ(progress.reports.size(), 262u);
    EXPECT_EQ(progress.reports.back().first, "Smoothing the Lightmap");
}

TEST(LightMap, ASecondCalculationReplacesTheTexture)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(16, 16);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2);
    terrain.CalculateLightMap();
    terrain.CalculateLightMap();
    EXPECT_EQ(ReadTexels(terrain.LightMap(), 16, 16, 1), std::vector<BYTE>(256, 255));
}

TEST(LightMap, PointsOutsideEveryPatchOrOnMeshlessPatchesStayLit)
{
    DevicePtr device = MakeNullDevice();
    auto map = MakeFlatMap(16, 16, 1.0f);
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, -1.0f, 0.0f), 2);
    // The patch stays in the list but without a mesh. With light from below, a point on a patch
    // that has one comes out shadowed, so a lit texel here shows that the patch was passed over.
    terrain.Patches()[0]->ReleaseMesh();
    std::vector<BYTE> rays(16 * 16, kLitTexel);
    CastLightMapRays(terrain.Patches(), 16, 16, terrain.DirToLight(), rays.data(), 16, nullptr);
    EXPECT_EQ(rays[0], kLitTexel);                    // patch 0 has no mesh
    EXPECT_EQ(rays[3 * 16 + 12], kShadowedTexel);     // patch 1
    EXPECT_EQ(rays[15 * 16 + 3], kLitTexel);          // last row: no patch
    EXPECT_EQ(rays, reference::LightMapRays(terrain));
}
