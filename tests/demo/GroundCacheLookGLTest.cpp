// The ground cache keeps the demo's look: seed 7 at the start view, from high above, along a
// flight over the hills and after a rebuild, drawn with and without the cache (overlays hidden,
// so that only the terrain is compared).
#include <cmath>

#include "DemoFrames.h"

namespace {

constexpr double kLeastPsnr = 32.0;

double Psnr(const Frame& a, const Frame& b)
{
    double squares = 0.0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            squares += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        }
    const double meanSquare = squares / (800.0 * 600.0 * 3.0);
    return meanSquare == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}

class GroundCacheLook : public DemoFrameTest {
protected:
    void SetUp() override
    {
        DemoFrameTest::SetUp();
        if (!demo)
            return;
        SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_F1, 1);
        SendMessage(DXUTGetHWND(), WM_KEYUP, VK_F1, 0xC0000001);
        demo->camera.SetClipToBoundary(false, nullptr, nullptr);
    }

    void UseCache(bool on)
    {
        if (demo->lab.Settings().groundCache != on)
            demo->lab.GroundCacheCheckBox()->OnHotkey();
        ASSERT_EQ(demo->lab.Settings().groundCache, on);
    }

    // The view with every tile it wants made, against the same view blended in every pixel.
    void ExpectSameLook(const View& view)
    {
        SCOPED_TRACE(view.name);
        Look(view);
        UseCache(true);
        SettleGroundCache();
        const Frame cached(device);
        ASSERT_NE(demo->session.scene.terrain->Cache(), nullptr);
        EXPECT_TRUE(demo->session.scene.terrain->Cache()->Usable());
        UseCache(false);
        const Frame blended(device);
        UseCache(true);
        EXPECT_GE(Psnr(cached, blended), kLeastPsnr);
    }
};

}  // namespace

TEST_F(GroundCacheLook, StartViewOverviewAndFlightLookAsBlendedInEveryPixel)
{
    ExpectSameLook({"start view", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}});
    ExpectSameLook({"overview", {0.0f, 230.0f, -330.0f}, {0.0f, 0.0f, 0.0f}});
    // Over the hills and down towards a valley, low over the ground.
    for (int step = 0; step < 5; ++step) {
        const float t = static_cast<float>(step) / 4.0f;
        const D3DXVECTOR3 eye(-20.0f + 90.0f * t, 20.0f - 8.0f * t, -20.0f + 60.0f * t);
        ExpectSameLook({"flight", eye, eye + D3DXVECTOR3(30.0f, -8.0f, 20.0f)});
    }
}

TEST_F(GroundCacheLook, ARebuiltTerrainShowsItsOwnGround)
{
    ExpectSameLook({"before", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}});
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_SPACE, 1);
    SendMessage(DXUTGetHWND(), WM_KEYUP, VK_SPACE, 0xC0000001);
    DXUTRender3DEnvironment();
    ExpectSameLook({"after", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}});
}
