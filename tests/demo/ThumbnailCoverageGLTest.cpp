// The pixels the thumbnail row's layout names as covered by a thumbnail are all drawn by the
// sprite that draws it, at every window and texture size: the ground under them is left undrawn,
// so a pixel named wrongly would show the cleared background. And a row of maps of any size
// looks like the row of 256 x 256 maps.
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
    int textureSize;
};

// The smallest rectangle holding every pixel of `colour`; empty when there is none.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool operator==(const Box& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "[" << box.left << ", " << box.right << ") x [" << box.top << ", " << box.bottom << ")";
}

class ThumbnailCoverage : public GLDeviceTest {
protected:
    IDirect3DTexture9* WhiteTexture(int size) { return FilledTexture(size, 0xFFFFFFFF); }

    IDirect3DTexture9* FilledTexture(int size, D3DCOLOR colour)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTexture(device, size, size, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
            return texture;
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < size; ++x)
                row[x] = colour;
        }
        texture->UnlockRect(0);
        return texture;
    }

    // Draws slot k with a texture of sizes[k] texels filled with colour k, and returns where
    // each colour landed.
    std::array<Box, 8> SlotBoxes(ID3DXSprite* sprite, const ThumbnailLayout& layout, const std::array<int, 8>& sizes)
    {
        std::array<IDirect3DTexture9*, 8> row{};
        for (size_t k = 0; k < 8; ++k)
            row[k] = FilledTexture(sizes[k], SlotColour(k));
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        device->BeginScene();
        DrawThumbnailRow(sprite, layout, row);
        device->EndScene();
        PresentAndCapture();
        std::array<Box, 8> boxes{};
        for (int y = 0; y < static_cast<int>(height); ++y)
            for (int x = 0; x < static_cast<int>(width); ++x)
                for (size_t k = 0; k < 8; ++k) {
                    const D3DCOLOR c = SlotColour(k);
                    if (!Near(Pixel(x, y), Rgb{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                                static_cast<int>(c & 0xFF)},
                              0))
                        continue;
                    Box& box = boxes[k];
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
                }
        for (IDirect3DTexture9* texture : row)
            SafeRelease(texture);
        return boxes;
    }

    static D3DCOLOR SlotColour(size_t k)
    {
        return D3DCOLOR_XRGB(40 + 25 * static_cast<int>(k), 220 - 20 * static_cast<int>(k), 60 + 15 * static_cast<int>(k));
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
        {800, 600, 256}, {1024, 768, 256}, {640, 480, 256}, {333, 251, 256},
        {800, 600, 2048}, {800, 600, 100}, {1280, 720, 513}, {800, 600, 64},
    };
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.windowWidth) + " x " + std::to_string(c.windowHeight) + ", texture " +
                                 std::to_string(c.textureSize);
        SCOPED_TRACE(name);
        ResizeBackBuffer(c.windowWidth, c.windowHeight);
        IDirect3DTexture9* texture = WhiteTexture(c.textureSize);
        ASSERT_NE(texture, nullptr);
        const ThumbnailLayout layout =
            LayOutThumbnails(static_cast<int>(c.windowWidth), static_cast<int>(c.windowHeight), kTextLine);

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

// The maps of a large terrain are textures of its own size beside blend maps of 256 x 256: each
// is drawn where and as large as the classic row draws a 256 x 256 map, side by side, on the
// window's bottom edge.
TEST_F(ThumbnailCoverage, MapsOfEverySizeAreDrawnAsLargeAsTheClassicRow)
{
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    const ThumbnailLayout layout = LayOutThumbnails(800, 600, kTextLine);
    const std::array<Box, 8> classic = SlotBoxes(sprite, layout, {256, 256, 256, 256, 256, 256, 256, 256});
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(classic[k].left, 89.6 * k, 1.0) << "slot " << k;
        EXPECT_NEAR(classic[k].right - classic[k].left, 89.6, 1.0) << "slot " << k;
        EXPECT_NEAR(classic[k].top, 510.4, 1.0) << "slot " << k;
        EXPECT_EQ(classic[k].bottom, 600) << "slot " << k;
    }
    const int mapSizes[] = {512, 1024, 2048, 16, 100};
    for (int mapSize : mapSizes) {
        const std::array<int, 8> sizes = {mapSize, mapSize, mapSize, 256, 256, 256, mapSize, mapSize};
        EXPECT_EQ(SlotBoxes(sprite, layout, sizes), classic) << "a map of " << mapSize;
    }
    sprite->Release();
}
