// What Present puts in the window: the back buffer upright, its top row at the window's top,
// whichever way the device keeps the back buffer's rows.
#include <epoxy/gl.h>

#include "GLTestDevice.h"

namespace {

using WindowPresentTest = GLDeviceTest;

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

// The window's pixel at x, y from its top left, read from GL's default framebuffer.
Rgb WindowPixel(int x, int y, int windowHeight)
{
    unsigned char rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

TEST_F(WindowPresentTest, TheWindowShowsTheBackBufferUpright)
{
    // Red over the top 50 rows' left part, blue over the bottom 50 rows' right part.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    const D3DRECT top{0, 0, 200, 50};
    const D3DRECT bottom{600, 550, 800, 600};
    ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &bottom, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    PresentAndCapture();

    struct Probe {
        int x, y;
        Rgb colour;
    };
    const Probe probes[] = {
        {10, 10, {255, 0, 0}},   {199, 49, {255, 0, 0}}, {10, 590, {0, 0, 0}},  {790, 590, {0, 0, 255}},
        {600, 550, {0, 0, 255}}, {790, 10, {0, 0, 0}},   {200, 10, {0, 0, 0}},  {10, 50, {0, 0, 0}},
    };
    for (const Probe& probe : probes) {
        EXPECT_TRUE(Near(Pixel(probe.x, probe.y), probe.colour))
            << "back buffer at " << probe.x << "," << probe.y << ": " << Pixel(probe.x, probe.y);
        const Rgb shown = WindowPixel(probe.x, probe.y, static_cast<int>(height));
        EXPECT_TRUE(Near(shown, probe.colour)) << "window at " << probe.x << "," << probe.y << ": " << shown;
    }
}

}  // namespace
