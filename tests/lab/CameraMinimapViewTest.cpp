// The minimap's view of a camera over a terrain cut on a CPU-only device: the view's edges follow
// the camera's heading and field of view, and a patch is lit only where the camera can see it.
#include "lab/CameraMinimapView.h"

#include <gtest/gtest.h>

#include <memory>

#include "camera/Camera.h"
#include "terrain/TerrainTestSupport.h"

using namespace terrain_test;

namespace {

constexpr int kSide = 33;
constexpr int kPatchesPerSide = 4;

class CameraMinimapView : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = MakeFlatMap(kSide, kSide);
        CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(0.0f, 1.0f, 0.0f), kPatchesPerSide);
        ASSERT_EQ(terrain.Patches().size(), static_cast<size_t>(kPatchesPerSide * kPatchesPerSide));
        // A quarter turn across, so that each edge leaves the look direction at 45 degrees.
        camera.SetProjParams(D3DX_PI / 2, 1.0f, 0.1f, 1000.0f);
    }

    void LookFromTheMiddleAlong(float aheadX, float aheadZ)
    {
        D3DXVECTOR3 eye(0.0f, 5.0f, 0.0f);
        D3DXVECTOR3 lookAt(aheadX, 5.0f, aheadZ);
        camera.SetViewParams(&eye, &lookAt);
        camera.UpdateFrustum();
    }

    DevicePtr device = MakeNullDevice();
    std::unique_ptr<HeightMap> map;
    Terrain terrain;
    Camera camera;
};

}  // namespace

TEST_F(CameraMinimapView, EdgesLieSymmetricAboutTheLookDirection)
{
    LookFromTheMiddleAlong(0.0f, 1.0f);
    const MinimapView north = MinimapViewOf(camera, &terrain, kSide, kSide);
    EXPECT_FLOAT_EQ(north.eyeX, 0.0f);
    EXPECT_FLOAT_EQ(north.eyeZ, 0.0f);
    EXPECT_NEAR(north.leftX, -north.rightX, 1e-5f);
    EXPECT_NEAR(north.leftZ, north.rightZ, 1e-5f);
    EXPECT_LT(north.leftX, 0.0f) << "the left edge lies west of a camera looking north";
    EXPECT_NEAR(north.rightX, north.rightZ, 1e-5f) << "45 degrees off the look direction";

    // Turned to look east, the left edge swings to the north-east and the right to the south-east.
    LookFromTheMiddleAlong(1.0f, 0.0f);
    const MinimapView east = MinimapViewOf(camera, &terrain, kSide, kSide);
    EXPECT_NEAR(east.leftZ, -east.rightZ, 1e-5f);
    EXPECT_NEAR(east.leftX, east.rightX, 1e-5f);
    EXPECT_GT(east.leftZ, 0.0f);
    EXPECT_NEAR(east.leftX, east.leftZ, 1e-5f);
}

TEST_F(CameraMinimapView, PatchesBehindTheCameraAreDimAndThoseAheadLit)
{
    LookFromTheMiddleAlong(0.0f, 1.0f);
    const MinimapView view = MinimapViewOf(camera, &terrain, kSide, kSide);
    ASSERT_EQ(view.patches.size(), terrain.Patches().size());
    EXPECT_FLOAT_EQ(view.worldWidth, static_cast<float>(kSide));
    EXPECT_FLOAT_EQ(view.worldDepth, static_cast<float>(kSide));
    const int n = kPatchesPerSide;
    for (int column = 0; column < n; ++column) {
        SCOPED_TRACE(column);
        const MinimapPatch& behind = view.patches[static_cast<size_t>(column)];
        EXPECT_LT(behind.maxZ, 0.0f);
        EXPECT_FALSE(behind.drawn);
    }
    for (int column = 1; column < n - 1; ++column) {
        SCOPED_TRACE(column);
        const MinimapPatch& ahead = view.patches[static_cast<size_t>((n - 1) * n + column)];
        EXPECT_GT(ahead.minZ, 0.0f);
        EXPECT_TRUE(ahead.drawn);
    }
}
