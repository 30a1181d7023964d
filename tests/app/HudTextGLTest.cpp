// The host's HUD text drawn on a real device over a white background, as bright as snow: the
// yellow glyphs keep their colour and carry a dark rim that sets them off from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/App.h"
#include "diagnostics/Logger.h"
#include "platform/gfx/GLTestDevice.h"

namespace {

bool IsYellow(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b < 80 && std::abs(c.r - c.g) <= 3; }
// Yellow text blended over white, with no rim, never gets this dark in red and green.
bool IsDark(const Rgb& c) { return c.r + c.g < 300; }

class HudText : public GLDeviceTest {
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
    }

    void TearDown() override
    {
        if (previousLog)
            logging::RedirectForTesting(previousLog);
        GLDeviceTest::TearDown();
    }

    // Draws the HUD with `lines` over a cleared back buffer `backBufferWidth` wide, with the
    // panel at `panelX`, and keeps the frame for Pixel().
    void RenderHud(UINT backBufferWidth, int panelX, D3DCOLOR background, const std::vector<const char*>& lines)
    {
        App app;
        app.device = device;
        app.backBufferWidth = backBufferWidth;
        app.hud.SetLocation(panelX, 20);
        ASSERT_EQ(D3DXCreateFontW(device, 15, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial", &app.font),
                  D3D_OK);
        ASSERT_EQ(D3DXCreateSprite(device, &app.sprite), D3D_OK);
        for (const char* line : lines)
            app.AddHudLine(line);

        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        app.RenderText();
        device->EndScene();
        PresentAndCapture();
        SafeRelease(app.font);
        SafeRelease(app.sprite);
    }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
};

}  // namespace

TEST_F(HudText, YellowGlyphsHaveADarkRimOverABrightBackground)
{
    RenderHud(800, 630, 0xFFFFFFFF, {"Press SPACE BAR to randomize terrain."});

    // Every edge of a yellow glyph, looked at from outside, must meet the rim within two pixels
    // (the HUD is drawn one and a half times its size, so a one-unit rim is 1.5 pixels wide).
    int yellow = 0, edges = 0, rimmedEdges = 0;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 2; y < static_cast<int>(height) - 2; ++y) {
        for (int x = 2; x < static_cast<int>(width) - 2; ++x) {
            const Rgb c = Pixel(x, y);
            if (!IsYellow(c))
                continue;
            ++yellow;
            for (const auto& step : steps) {
                const Rgb next = Pixel(x + step[0], y + step[1]);
                if (IsYellow(next))
                    continue;
                ++edges;
                rimmedEdges += (IsDark(next) || IsDark(Pixel(x + 2 * step[0], y + 2 * step[1]))) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(yellow, 1000) << "the text stays yellow";
    ASSERT_GT(edges, 200);
    EXPECT_GT(rimmedEdges, edges * 9 / 10) << rimmedEdges << " of " << edges << " glyph edges meet a dark rim";
}

TEST_F(HudText, OnANarrowBackBufferLinesWrapShortOfThePanel)
{
    // A 400-pixel-wide back buffer puts the panel at x = 230; its background starts at 245.
    RenderHud(400, 230, 0xFF000000,
              {"Press SPACE BAR to randomize terrain.", "HAL (llvmpipe (LLVM 15.0.6, 256 bits)), mesa"});
    int rightmostYellow = -1, lowestYellow = -1;
    for (int y = 0; y < static_cast<int>(height); ++y) {
        for (int x = 0; x < static_cast<int>(width); ++x) {
            if (IsYellow(Pixel(x, y))) {
                rightmostYellow = std::max(rightmostYellow, x);
                lowestYellow = std::max(lowestYellow, y);
            }
        }
    }
    EXPECT_GT(rightmostYellow, 150) << "the text is there";
    EXPECT_LT(rightmostYellow, 237) << "and ends short of the panel";
    EXPECT_GT(lowestYellow, 5 + 5 * 15) << "the two long lines went on below";
    EXPECT_LT(lowestYellow, 200) << "at its own size, well above the thumbnails";
}
