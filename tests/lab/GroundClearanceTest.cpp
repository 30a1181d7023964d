// The ground under a point against the patch meshes themselves; the camera flown down with W
// over a hill, which with the clearance never comes closer than 1.5 units to the ground; and
// the start view, already clear of every terrain the demo builds by default.
#include "lab/GroundClearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "camera/Camera.h"
#include "terrain/Patch.h"
#include "terrain/TerrainTestSupport.h"

using namespace terrain_test;

namespace {

// Five grid points wide, four deep, not flat anywhere, so that the diagonal a cell is cut along
// changes the height inside it.
constexpr int kWidth = 5, kDepth = 4;
constexpr float kHeights[kDepth][kWidth] = {
    {0, 4, 1, 7, 2},
    {3, 9, 5, 0, 6},
    {8, 2, 6, 4, 1},
    {5, 7, 3, 9, 0},
};

std::unique_ptr<HeightMap> SmallMap()
{
    return MakeHeightMap(kWidth, kDepth, [](int x, int z) { return kHeights[z][x]; });
}

// The height where a vertical ray from high above meets the first patch mesh; none when it
// meets none.
std::optional<float> MeshHeightUnder(const Terrain& terrain, float x, float z)
{
    constexpr float kTop = 100.0f;
    const D3DXVECTOR3 from(x, kTop, z), down(0.0f, -1.0f, 0.0f);
    std::optional<float> height;
    for (Patch* patch : terrain.Patches()) {
        BOOL hit = FALSE;
        float distance = 0.0f;
        D3DXIntersect(patch->mesh, &from, &down, &hit, nullptr, nullptr, nullptr, &distance, nullptr, nullptr);
        if (hit && (!height || kTop - distance > *height))
            height = kTop - distance;
    }
    return height;
}

}  // namespace

TEST(GroundClearance, HeightUnderAPointIsTheMeshsSurface)
{
    struct Case {
        const char* where;
        float gridX, gridZ;  // in grid steps from grid point (0, 0)
        std::optional<float> height;
    };
    const Case cases[] = {
        {"on the first grid point", 0.0f, 0.0f, 0.0f},
        {"on an inner grid point", 2.0f, 1.0f, 5.0f},
        {"on the last grid point", 4.0f, 3.0f, 0.0f},
        {"on the corner of the last column and first row", 4.0f, 0.0f, 2.0f},
        // Cell (1, 1): 9 at its near corner, 5 along x, 2 along z, 6 across.
        {"inside the near triangle", 1.5f, 1.25f, 5.25f},
        {"inside the far triangle", 1.75f, 1.5f, 4.5f},
        {"on the drawn diagonal", 1.25f, 1.75f, 2.75f},
        {"on a cell edge along x", 2.5f, 1.0f, 2.5f},
        {"on a cell edge along z", 3.0f, 2.5f, 6.5f},
        {"on a patch border", 2.0f, 1.5f, 5.5f},
        {"on the last column", 4.0f, 1.5f, 3.5f},
        {"on the last row", 0.5f, 3.0f, 6.0f},
        {"before the first column", -0.25f, 1.0f, std::nullopt},
        {"beyond the last column", 4.25f, 1.0f, std::nullopt},
        {"before the first row", 1.0f, -0.125f, std::nullopt},
        {"beyond the last row", 1.0f, 3.125f, std::nullopt},
    };
    DevicePtr device = MakeNullDevice();
    const std::unique_ptr<HeightMap> map = SmallMap();
    Terrain terrain;
    CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const float x = c.gridX - kWidth * 0.5f, z = c.gridZ - kDepth * 0.5f;
        const std::optional<float> height = GroundHeightUnder(*map, x, z);
        const std::optional<float> mesh = MeshHeightUnder(terrain, x, z);
        ASSERT_EQ(height.has_value(), c.height.has_value());
        ASSERT_EQ(mesh.has_value(), c.height.has_value()) << "the meshes cover exactly the grid";
        if (!c.height)
            continue;
        EXPECT_FLOAT_EQ(*height, *c.height);
        EXPECT_NEAR(*height, *mesh, 1e-4f);
    }
}

TEST(GroundClearance, AMapWithoutHeightsHasNoGround)
{
    HeightMap map(kWidth, kDepth, 30.0f);
    delete[] map.heights;
    map.heights = nullptr;
    EXPECT_FALSE(GroundHeightUnder(map, 0.0f, 0.0f));
}

TEST(GroundClearance, FlyingDownWithWNeverComesCloserThanTheClearance)
{
    // A hill 25 high in the middle of a 64 x 64 map, on ground 3 high.
    const std::unique_ptr<HeightMap> map = MakeHeightMap(64, 64, [](int x, int z) {
        const float dx = static_cast<float>(x - 32), dz = static_cast<float>(z - 32);
        return 3.0f + 22.0f * std::exp(-(dx * dx + dz * dz) / 200.0f);
    });
    struct Flight {
        const char* name;
        bool clearance;
    };
    for (const Flight flight : {Flight{"clearance on", true}, Flight{"clearance off", false}}) {
        SCOPED_TRACE(flight.name);
        Camera camera;
        camera.SetProjParams(D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 10000.0f);
        camera.SetScalers(0.01f, 50.0f);
        D3DXVECTOR3 eye(-30.0f, 30.0f, -30.0f), lookAt(0.0f, 20.0f, 0.0f);
        camera.SetViewParams(&eye, &lookAt);
        camera.HandleMessages(nullptr, WM_KEYDOWN, 'W', 1);

        float closest = 1000.0f;
        int lifts = 0;
        for (int frame = 0; frame < 180; ++frame) {
            camera.FrameMove(1.0f / 60.0f);
            const D3DXVECTOR3 moved = *camera.GetEyePt();
            const D3DXVECTOR3 ahead = *camera.GetLookAtPt() - moved;
            if (flight.clearance && KeepAboveGround(camera, *map)) {
                ++lifts;
                const D3DXVECTOR3& lifted = *camera.GetEyePt();
                EXPECT_EQ(lifted.x, moved.x);
                EXPECT_EQ(lifted.z, moved.z);
                EXPECT_GT(lifted.y, moved.y);
                const D3DXVECTOR3 liftedAhead = *camera.GetLookAtPt() - lifted;
                EXPECT_NEAR(liftedAhead.x, ahead.x, 1e-5f);
                EXPECT_NEAR(liftedAhead.y, ahead.y, 1e-5f);
                EXPECT_NEAR(liftedAhead.z, ahead.z, 1e-5f);
            }
            const D3DXVECTOR3& shown = *camera.GetEyePt();
            if (const std::optional<float> ground = GroundHeightUnder(*map, shown.x, shown.z))
                closest = std::min(closest, shown.y - *ground);
        }
        if (flight.clearance) {
            EXPECT_GT(lifts, 10) << "the flight reaches the hill";
            EXPECT_GE(closest, kGroundClearance - 1e-4f);
        } else {
            EXPECT_LT(closest, 0.0f) << "without the clearance the camera flies into the hill";
        }
    }
}

// The noise only scales the image's heights down (its factor lies in [0, 1]), so ground that
// clears the start eye on the bare image clears it on every terrain built from it.
TEST(GroundClearance, TheStartViewIsClearOverEveryTerrainOfTheDefaultImage)
{
    const D3DXVECTOR3 startEye(-20.0f, 20.0f, -20.0f);
    DevicePtr device = MakeNullDevice();
    HeightMap image(256, 256, 30.0f);
    ASSERT_EQ(image.LoadFromImage(device.get(), (std::string(std::getenv("TAVRUNE_SOURCE_DIR")) + "/media/hm.bmp").c_str()),
              D3D_OK);
    const std::optional<float> ground = GroundHeightUnder(image, startEye.x, startEye.z);
    ASSERT_TRUE(ground);
    EXPECT_LE(*ground + kGroundClearance, startEye.y);
}

TEST(GroundClearance, AfterALiftTheViewAndFrustumAreTheLiftedEyes)
{
    const std::unique_ptr<HeightMap> map = MakeFlatMap(16, 16, 10.0f);
    Camera camera;
    camera.SetProjParams(D3DX_PI / 4, 1.0f, 0.1f, 1000.0f);
    D3DXVECTOR3 eye(0.0f, 5.0f, 0.0f), lookAt(5.0f, 0.0f, 5.0f);
    camera.SetViewParams(&eye, &lookAt);
    camera.FrameMove(0.0f);
    ASSERT_TRUE(KeepAboveGround(camera, *map));
    EXPECT_EQ(camera.GetEyePt()->y, 10.0f + kGroundClearance);

    // The same eye set directly gives the same matrices and planes.
    Camera placed;
    placed.SetProjParams(D3DX_PI / 4, 1.0f, 0.1f, 1000.0f);
    D3DXVECTOR3 liftedEye = *camera.GetEyePt(), liftedLookAt = *camera.GetLookAtPt();
    placed.SetViewParams(&liftedEye, &liftedLookAt);
    placed.FrameMove(0.0f);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(camera.GetViewMatrix()->m[row][column], placed.GetViewMatrix()->m[row][column], 1e-4f);
    for (int plane = 0; plane < 6; ++plane) {
        EXPECT_NEAR(camera.Frustum()[plane].b, placed.Frustum()[plane].b, 1e-4f);
        EXPECT_NEAR(camera.Frustum()[plane].d, placed.Frustum()[plane].d, 1e-3f);
    }
    EXPECT_FALSE(KeepAboveGround(camera, *map)) << "an eye high enough stays";
}
