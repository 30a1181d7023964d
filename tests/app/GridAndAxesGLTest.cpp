// The host's reference grid and labelled axes drawn on a real device from the start view.
#include <gtest/gtest.h>

#include <sstream>

#include "app/App.h"
#include "diagnostics/Logger.h"
#include "platform/gfx/GLTestDevice.h"

namespace {

class GridAndAxes : public GLDeviceTest {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // In this executable LeakSanitizer's exit-time tracer crashes on the rasterizer's threads
        // (after the test has passed); the device's own render tests cover GL under the sanitizers.
        GTEST_SKIP() << "runs in the optimised build";
#endif
        GLDeviceTest::SetUp();
    }

    int CountPixels(bool (*match)(const Rgb&)) const
    {
        int count = 0;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                count += match(Pixel(static_cast<int>(x), static_cast<int>(y))) ? 1 : 0;
        return count;
    }
};

bool GridGrey(const Rgb& c) { return c.r == c.g && c.g == c.b && c.r >= 45 && c.r <= 55; }
bool PureRed(const Rgb& c) { return c.r > 240 && c.g < 15 && c.b < 15; }
bool PureGreen(const Rgb& c) { return c.g > 240 && c.r < 15 && c.b < 15; }
bool PureBlue(const Rgb& c) { return c.b > 240 && c.r < 15 && c.g < 15; }

}  // namespace

TEST_F(GridAndAxes, GreyGridFromGlobalAmbientAndPureAxisColours)
{
    std::ostringstream log;
    std::ostream* previousLog = logging::RedirectForTesting(&log);
    {
        App app;
        app.OneTimeInit();
        app.device = device;
        app.camera.SetProjParams(D3DX_PI / 4, 800.0f / 600.0f, 0.1f, 10000.0f);
        app.camera.FrameMove(0.0f);
        // What a device reset sets up for every frame.
        device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF323232);
        device->SetLight(0, &app.light);
        device->LightEnable(0, TRUE);

        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        app.RenderGridAndAxes(0.0, 0.0f);
        device->EndScene();
        PresentAndCapture();

        DWORD ambient = 0, zEnable = 0;
        device->GetRenderState(D3DRS_AMBIENT, &ambient);
        device->GetRenderState(D3DRS_ZENABLE, &zEnable);
        EXPECT_EQ(ambient, 0xFF323232u) << "the axes put the global ambient back";
        EXPECT_EQ(zEnable, static_cast<DWORD>(TRUE));
    }
    logging::RedirectForTesting(previousLog);

    EXPECT_GT(CountPixels(GridGrey), 2000) << "grid lines lit by the grey global ambient alone";
    EXPECT_GT(CountPixels(PureRed), 20) << "x axis";
    EXPECT_GT(CountPixels(PureGreen), 20) << "y axis";
    EXPECT_GT(CountPixels(PureBlue), 20) << "z axis";
}
