// The host's reference grid lies in the plane of flat ground at height 0: the ground must hide
// it wherever it covers it, with no grid pixel left over from a depth tie, while the grid stays
// in view beyond the ground's edge.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "app/App.h"
#include "diagnostics/Logger.h"
#include "platform/gfx/GLTestDevice.h"
#include "terrain/TerrainTestSupport.h"

namespace {

struct View {
    const char* name;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
};

// The start view, a view from the lowest height the camera may fly at, and a view over the
// ground's corner towards the bare grid beyond it.
const View kViews[] = {
    {"start view", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}},
    {"low over the ground", {-40.0f, 2.5f, 10.0f}, {40.0f, 0.0f, 30.0f}},
    {"over the corner", {80.0f, 25.0f, 80.0f}, {140.0f, 0.0f, 140.0f}},
};

bool IsBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }
bool IsGridGrey(const Rgb& c) { return c.r == c.g && c.g == c.b && c.r >= 45 && c.r <= 55; }

class GridUnderGround : public GLDeviceTest {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer's exit-time tracer crashes on the rasterizer's threads after the test
        // has passed; the device's own render tests cover GL under the sanitizers.
        GTEST_SKIP() << "runs in the optimised build";
#endif
        GLDeviceTest::SetUp();
        previousLog = logging::RedirectForTesting(&log);
        app = std::make_unique<App>();
        app->OneTimeInit();
        app->device = device;
        app->camera.SetProjParams(D3DX_PI / 4, 800.0f / 600.0f, 0.1f, 10000.0f);
        // What a device reset sets up for every frame.
        device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF323232);
        device->SetLight(0, &app->light);
        device->LightEnable(0, TRUE);

        flatGround = terrain_test::MakeFlatMap(256, 256, 0.0f);
        terrain_test::CutTerrain(terrain, device, flatGround.get(), D3DXVECTOR3(-0.577f, 0.577f, -0.577f), 10);
    }

    void TearDown() override
    {
        terrain.Release();
        app.reset();
        if (previousLog)
            logging::RedirectForTesting(previousLog);
        GLDeviceTest::TearDown();
    }

    // One frame as the host and the demo draw it: the grid and axes first, then the ground.
    std::vector<unsigned char> Frame(const View& view, bool withGrid)
    {
        D3DXVECTOR3 eye = view.eye, lookAt = view.lookAt;
        app->camera.SetViewParams(&eye, &lookAt);
        app->camera.FrameMove(0.0f);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        if (withGrid) {
            app->RenderGridAndAxes(0.0, 0.0f);
        } else {
            device->SetTransform(D3DTS_PROJECTION, app->camera.GetProjMatrix());
            device->SetTransform(D3DTS_VIEW, app->camera.GetViewMatrix());
        }
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        terrain.RenderPatches(app->camera);
        device->EndScene();
        PresentAndCapture();
        return frame;
    }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    std::unique_ptr<App> app;
    std::unique_ptr<HeightMap> flatGround;
    Terrain terrain;
};

}  // namespace

TEST_F(GridUnderGround, FlatGroundHidesEveryGridPixelAndTheGridShowsBeyondIt)
{
    int bareGridPixels = 0;
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        const std::vector<unsigned char> groundOnly = Frame(view, false);
        Frame(view, true);
        ASSERT_GT(terrain.PatchesDrawn(), 0);

        int groundPixels = 0, gridOnGround = 0;
        for (int y = 0; y < static_cast<int>(height); ++y) {
            for (int x = 0; x < static_cast<int>(width); ++x) {
                const unsigned char* ground = &groundOnly[(static_cast<size_t>(y) * width + x) * 4];
                const Rgb expected{ground[0], ground[1], ground[2]};
                const Rgb seen = Pixel(x, y);
                if (IsBlack(expected)) {
                    bareGridPixels += IsGridGrey(seen) ? 1 : 0;
                } else {
                    ++groundPixels;
                    gridOnGround += Near(seen, expected, 0) ? 0 : 1;
                }
            }
        }
        EXPECT_GT(groundPixels, 10000);
        EXPECT_EQ(gridOnGround, 0) << "pixels of the ground changed by the grid drawn before it";
    }
    EXPECT_GT(bareGridPixels, 1000) << "grid lines where no ground covers them";
    DWORD depthWrite = FALSE;
    device->GetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
    EXPECT_EQ(depthWrite, static_cast<DWORD>(TRUE)) << "the grid puts depth writing back for the scene";
}
