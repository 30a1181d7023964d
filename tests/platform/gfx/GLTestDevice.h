// A real GL device on a hidden window of its own (SDL's offscreen driver under CTest), and
// helpers to read back pixels of the presented frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/FrameCapture.h"
#include "support/PresentParameters.h"

struct Rgb {
    int r, g, b;
};

class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateWindowedTestDevice(800, 600, &direct3d, &device), D3D_OK);
    }

    void TearDown() override
    {
        SafeRelease(device);
        SafeRelease(direct3d);
    }

    // Presents and keeps the frame for Pixel().
    void PresentAndCapture()
    {
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(CaptureBackBuffer(device, frame, width, height), D3D_OK);
        ASSERT_EQ(width, 800u);
        ASSERT_EQ(height, 600u);
    }

    // x, y from the top left of the frame.
    Rgb Pixel(int x, int y) const
    {
        const unsigned char* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static bool Near(Rgb a, Rgb b, int tolerance = 2)
    {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }

    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::vector<unsigned char> frame;
    UINT width = 0;
    UINT height = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}
