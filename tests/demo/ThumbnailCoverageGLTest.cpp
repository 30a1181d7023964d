// The pixels the thumbnail row's layout names as covered by a thumbnail are all drawn by the
// sprite that draws it, at every window and map size: the ground under them is left undrawn, so
// a pixel named wrongly would show the cleared background.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "demo/ThumbnailLayout.h"
#include "demo/ThumbnailRow.h"
#include "platform/gfx/GLTestDevice.h"

namespace {

constexpr int kTextLine = 17;

struct Case {
    UINT windowWidth, windowHeight;
    int mapSize;
    int textureSize;  // the drawn map's own size, which a thumbnail slot need not share
};

class ThumbnailCoverage : public GLDeviceTest {
protected:
    IDirect3DTexture9* WhiteTexture(int size)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTexture(device, size, size, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
            return texture;
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < size; ++x)
                row[x] = 0xFFFFFFFF;
        }
        texture->UnlockRect(0);
        return texture;
    }

    void ResizeBackBuffer(UINT width, UINT height)
    {
        D3DPRESENT_PARAMETERS parameters = WindowedPresentParameters(width, height);
        ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    }
};

}  // namespace

TEST_F(ThumbnailCoverage, EveryPixelNamedCoveredIsDrawnByTheSprite)
{
    const Case cases[] = {
        {800, 600, 256, 256},   {1024, 768, 256, 256}, {640, 480, 256, 256},   {333, 251, 256, 256},
        {800, 600, 2048, 2048}, {800, 600, 100, 100},  {1280, 720, 513, 513}, {800, 600, 256, 64},
    };
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.windowWidth) + " x " + std::to_string(c.windowHeight) + ", map " +
                                 std::to_string(c.mapSize) + ", texture " + std::to_string(c.textureSize);
        SCOPED_TRACE(name);
        ResizeBackBuffer(c.windowWidth, c.windowHeight);
        IDirect3DTexture9* texture = WhiteTexture(c.textureSize);
        ASSERT_NE(texture, nullptr);
        const ThumbnailLayout layout = LayOutThumbnails(static_cast<int>(c.windowWidth), static_cast<int>(c.windowHeight),
                                                        c.mapSize, c.mapSize, kTextLine);

        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        device->BeginScene();
        std::array<IDirect3DTexture9*, 8> row;
        row.fill(texture);
        DrawThumbnailRow(sprite, layout, row);
        device->EndScene();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(CaptureBackBuffer(device, frame, width, height), D3D_OK);

        long named = 0, unlit = 0;
        for (int k = 0; k < 8; ++k) {
            const RECT inside = ThumbnailInterior(layout, k, c.textureSize, c.textureSize);
            for (LONG y = inside.top; y < inside.bottom; ++y)
                for (LONG x = inside.left; x < inside.right; ++x) {
                    ++named;
                    const Rgb p = Pixel(x, y);
                    unlit += p.r != 255 || p.g != 255 || p.b != 255;
                }
        }
        EXPECT_GT(named, 0);
        EXPECT_EQ(unlit, 0) << "of " << named << " pixels named covered";
        texture->Release();
    }
    sprite->Release();
}
