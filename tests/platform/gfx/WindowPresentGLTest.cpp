// What the device leaves in GL's buffers, read past the device: the window after Present shows
// the back buffer upright, whichever way the device keeps its rows, and depth clears leave the
// stencil values clears put there.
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

// The back buffer's stencil value at x, y from its top left (the device keeps its back buffer
// bound between calls).
int StencilAt(int x, int y)
{
    GLint rowsFromTop = GL_LOWER_LEFT;
    glGetIntegerv(GL_CLIP_ORIGIN, &rowsFromTop);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int row = rowsFromTop == GL_UPPER_LEFT ? y : viewport[3] - 1 - y;
    GLubyte value = 0;
    glReadPixels(x, row, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
    return value;
}

// A draw that tests depth, of nothing: the device may hold a clear of the whole depth and
// stencil buffers back until such a draw, and this makes it happen.
void DrawNothingWithDepth(IDirect3DDevice9* device)
{
    const float point[3][3] = {};
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, point, sizeof point[0]), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(WindowPresentTest, DepthClearsKeepTheStencilThatClearsWrote)
{
    const D3DRECT corner{0, 0, 100, 100};
    struct Step {
        const char* what;
        DWORD count;
        const D3DRECT* rects;
        DWORD flags;
        DWORD stencil;
        int cornerAfter, elsewhereAfter;
    };
    const Step steps[] = {
        {"depth clear of a fresh buffer", 0, nullptr, D3DCLEAR_ZBUFFER, 9, 0, 0},
        {"whole stencil cleared to 3", 0, nullptr, D3DCLEAR_STENCIL, 3, 3, 3},
        {"depth clear after it", 0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET, 9, 3, 3},
        {"corner stencil cleared to 7", 1, &corner, D3DCLEAR_STENCIL, 7, 7, 3},
        {"depth clear over the mixed stencil", 0, nullptr, D3DCLEAR_ZBUFFER, 9, 7, 3},
        {"whole stencil and depth cleared to 1", 0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 1, 1, 1},
        {"corner depth clear", 1, &corner, D3DCLEAR_ZBUFFER, 9, 1, 1},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(device->Clear(step.count, step.rects, step.flags, 0xFF000000, 0.5f, step.stencil), D3D_OK);
        DrawNothingWithDepth(device);
        EXPECT_EQ(StencilAt(50, 50), step.cornerAfter) << step.what;
        EXPECT_EQ(StencilAt(400, 300), step.elsewhereAfter) << step.what;
    }
}

}  // namespace
