// Sprites, text and lines on the GL device: where thumbnails land under the sprite transform,
// that text stays in its box, and that lines have their width.
#include "GLTestDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/NullDevice.h"

namespace {

// Draws sprites, text and lines on the GL device and judges them by the pixels that come out. A
// test clears, draws between BeginScene and EndScene, and calls PresentAndCapture before it looks
// at anything through Pixel or Find. Find reduces a capture to the bounding box of one colour,
// which is then compared with positions worked out by hand. The last test stands apart: it makes
// the same kinds of objects on a null device, where calls must succeed though there is no picture
// to capture.
class SpriteTextTest : public GLDeviceTest {
protected:
    // The caller owns the returned texture and releases it at the end of the test.
    IDirect3DTexture9* SolidTexture(UINT size, D3DCOLOR color)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTexture(device, size, size, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
        texture->UnlockRect(0);
        return texture;
    }

    // The first and last row and column in a box that differ from the background.
    struct Extent {
        // The starting values lie outside the picture, so the first match replaces all four. With
        // no match right stays -1, which the tests check before trusting the other edges.
        int left = 100000, top = 100000, right = -1, bottom = -1;
    };
    // Matches pixels close to the given colour over the whole 800 by 600 picture. The edges are
    // inclusive, so a shape 90 pixels wide from column 0 has right = 89.
    Extent Find(Rgb color, int tolerance = 0) const
    {
        Extent extent;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (Near(Pixel(x, y), color, tolerance)) {
                    extent.left = std::min(extent.left, x);
                    extent.top = std::min(extent.top, y);
                    extent.right = std::max(extent.right, x);
                    extent.bottom = std::max(extent.bottom, y);
                }
        return extent;
    }
};

TEST_F(SpriteTextTest, ThumbnailsLandAtTheScaledPositions)
{
    // Thumbnails k = 0 and k = 2 in different colours, scaled by 0.35 as the demo's row is.
    IDirect3DTexture9* red = SolidTexture(256, 0xFFFF0000);
    IDirect3DTexture9* green = SolidTexture(256, 0xFF00FF00);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 0.35f, 0.35f, 1.0f);
    ASSERT_EQ(sprite->SetTransform(&scale), D3D_OK);
    // The transform scales positions as well as sizes: 1458.2858 x 0.35 = 510.4, and adding the
    // 89.6 pixels of height puts the lower edge at 600, so the last row is 599.
    const D3DXVECTOR3 first(0 * 256.0f, 1458.2858f, 0);
    const D3DXVECTOR3 third(2 * 256.0f, 1458.2858f, 0);
    ASSERT_EQ(sprite->Draw(red, nullptr, nullptr, &first, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->Draw(green, nullptr, nullptr, &third, 0xFFFFFFFF), D3D_OK);
    // A draw without a texture must return D3D_OK and leave the two boxes measured below
    // unchanged.
    ASSERT_EQ(sprite->Draw(nullptr, nullptr, nullptr, &first, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    device->EndScene();
    PresentAndCapture();

    const Extent redBox = Find({255, 0, 0}, 1);
    EXPECT_EQ(redBox.left, 0);
    EXPECT_EQ(redBox.right, 89);  // 0.35 x 256 = 89.6 pixels wide
    EXPECT_NEAR(redBox.top, 510.4, 1.0);
    EXPECT_EQ(redBox.bottom, 599);
    const Extent greenBox = Find({0, 255, 0}, 1);
    // The third thumbnail spans 179.2 to 268.8, and edges that fall between pixels need the
    // one-pixel slack.
    EXPECT_NEAR(greenBox.left, 0.35 * 2 * 256, 1.0);
    EXPECT_NEAR(greenBox.right, 0.35 * 3 * 256, 1.0);
    EXPECT_NEAR(greenBox.top, 510.4, 1.0);
    SafeRelease(sprite);
    SafeRelease(red);
    SafeRelease(green);
}

TEST_F(SpriteTextTest, SpriteColourModulatesAndBlendsOnlyWhenAsked)
{
    // White at alpha 128, so blending shows in the result: ignored, it gives full colour, and
    // applied over black it gives half.
    IDirect3DTexture9* white = SolidTexture(64, 0x80FFFFFF);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    const D3DXVECTOR3 left(100, 100, 0), right(300, 100, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    sprite->Begin(0);
    // Without the blend flag the texture is only multiplied by cyan, so the pixel is (0, 255, 255)
    // despite its half alpha.
    sprite->Draw(white, nullptr, nullptr, &left, 0xFF00FFFF);
    sprite->End();
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    sprite->Draw(white, nullptr, nullptr, &right, 0xFFFFFFFF);
    sprite->End();
    device->EndScene();
    PresentAndCapture();
    // Both samples lie 30 pixels inside their 64-pixel sprites, clear of the edges.
    EXPECT_TRUE(Near(Pixel(130, 130), {0, 255, 255}, 1)) << Pixel(130, 130);
    EXPECT_TRUE(Near(Pixel(330, 130), {128, 128, 128}, 2)) << Pixel(330, 130);
    SafeRelease(sprite);
    SafeRelease(white);
}

TEST_F(SpriteTextTest, CaptionStaysInsideItsBox)
{
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device, 40, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    RECT caption{200, 175, 600, 325};
    // DT_NOCLIP means nothing trims the text, so ink found within the box shows that it was placed
    // and sized properly. The length -1 means the string ends at its null.
    const INT drawn = font->DrawTextW(nullptr, L"Creating patches", -1, &caption, DT_CENTER | DT_VCENTER | DT_NOCLIP,
                                      0xFF000000);
    EXPECT_GT(drawn, 0);
    device->EndScene();
    PresentAndCapture();
    // The wide tolerance counts the grey, partly covered edges of glyphs as ink, while the white
    // background differs by 255 in each channel.
    const Extent ink = Find({0, 0, 0}, 160);
    // Needed because an empty extent, with left at 100000 and right at -1, would pass the four
    // bounds checks that follow.
    ASSERT_GE(ink.right, 0) << "some dark pixels";
    EXPECT_GE(ink.left, 200);
    EXPECT_LE(ink.right, 599);
    EXPECT_GE(ink.top, 175);
    EXPECT_LE(ink.bottom, 324);
    // Centred: the ink's middle is near the box's middle both ways.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 400, 12);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 250, 12);
    // Bold 40-pixel capitals are about 29 pixels tall.
    EXPECT_GT(ink.bottom - ink.top, 25);
    SafeRelease(font);
}

TEST_F(SpriteTextTest, TextWithoutNoClipIsCutAtTheBox)
{
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device, 30, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    // Only 60 by 40 pixels, too narrow for this text at height 30, so the drawing has to be cut.
    // Right and bottom are exclusive, which makes 159 and 139 the last columns and rows allowed.
    RECT box{100, 100, 160, 140};
    font->DrawTextA(nullptr, "Wide text that cannot fit", -1, &box, DT_LEFT | DT_TOP, 0xFF000000);
    device->EndScene();
    PresentAndCapture();
    const Extent ink = Find({0, 0, 0}, 160);
    ASSERT_GE(ink.right, 0);
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 159);
    EXPECT_LE(ink.bottom, 139);
    SafeRelease(font);
}

TEST_F(SpriteTextTest, TextThroughAScaledSpriteFollowsItsTransform)
{
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device, 15, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font),
              D3D_OK);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    RECT plainBox{10, 10, 400, 100}, scaledBox{10, 10, 400, 100};
    // DT_CALCRECT writes the measured size into its rectangle and draws nothing, so it gets a copy
    // and plainBox keeps its values for the real draw.
    RECT measured = plainBox;
    const INT height = font->DrawTextW(nullptr, L"HUD", -1, &measured, DT_LEFT | DT_CALCRECT, 0xFF000000);
    EXPECT_GT(height, 10);
    EXPECT_GT(measured.right, measured.left);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    font->DrawTextW(nullptr, L"HUD", -1, &plainBox, DT_LEFT | DT_NOCLIP, 0xFF000000);
    device->EndScene();
    PresentAndCapture();
    const Extent plain = Find({0, 0, 0}, 160);

    // Cleared again so that the second capture holds only the scaled text.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->BeginScene();
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 1.5f, 1.5f, 1.0f);
    sprite->SetTransform(&scale);
    // The box is in the sprite's coordinates, before its transform, so the left edge at 10 lands
    // at 15 on screen.
    font->DrawTextW(sprite, L"HUD", -1, &scaledBox, DT_LEFT | DT_NOCLIP, 0xFF000000);
    sprite->End();
    device->EndScene();
    PresentAndCapture();
    const Extent scaled = Find({0, 0, 0}, 160);
    ASSERT_GE(plain.right, 0);
    ASSERT_GE(scaled.right, 0);
    EXPECT_NEAR(scaled.left, plain.left * 1.5, 2.0);
    // Unscaled ink 30 pixels wide should come out about 45 wide. The slack covers glyph edges that
    // round differently at the two sizes.
    EXPECT_NEAR(scaled.right - scaled.left, (plain.right - plain.left) * 1.5, 3.0);
    EXPECT_NEAR(scaled.bottom - scaled.top, (plain.bottom - plain.top) * 1.5, 3.0);
    SafeRelease(sprite);
    SafeRelease(font);
}

TEST_F(SpriteTextTest, LinesHaveTheirWidthAndLeaveStatesAlone)
{
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateLine(device, &line), D3D_OK);
    ASSERT_EQ(line->SetWidth(4.0f), D3D_OK);
    // The refused width must not replace the 4 set just before, since four rows are counted below.
    EXPECT_EQ(line->SetWidth(0.0f), D3DERR_INVALIDCALL);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // Three points join into two segments, one along y = 100 and one down x = 300.
    const D3DXVECTOR2 points[3] = {{100, 100}, {300, 100}, {300, 200}};
    ASSERT_EQ(line->Begin(), D3D_OK);
    ASSERT_EQ(line->Draw(points, 3, 0xFFFFFF00), D3D_OK);
    ASSERT_EQ(line->End(), D3D_OK);
    device->EndScene();
    PresentAndCapture();
    // Counts across the line at column 200, midway along the first segment and away from its ends
    // and the corner. The 20 rows scanned leave room to notice a line that is too thick.
    int rows = 0;
    for (int y = 90; y < 110; ++y)
        rows += Near(Pixel(200, y), {255, 255, 0}, 0) ? 1 : 0;
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(Near(Pixel(300, 150), {255, 255, 0}, 0));
    // Starts as FALSE, so TRUE can come only from the device, whose default lighting must survive
    // the line drawing.
    DWORD lighting = FALSE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    SafeRelease(line);
}

TEST(NullDeviceOverlayTest, SpriteFontAndLineWorkWithoutAPicture)
{
    IDirect3DDevice9* device = CreateNullDevice();
    ASSERT_NE(device, nullptr);
    ID3DXSprite* sprite = nullptr;
    ID3DXFont* font = nullptr;
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    ASSERT_EQ(D3DXCreateFontW(device, 20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font),
              D3D_OK);
    ASSERT_EQ(D3DXCreateLine(device, &line), D3D_OK);
    device->BeginScene();
    RECT box{0, 0, 200, 50};
    // DrawTextW returns the text height, so even without a picture the font has to be measured.
    EXPECT_GT(font->DrawTextW(nullptr, L"Hello", -1, &box, DT_LEFT, 0xFF000000), 0);
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    EXPECT_GT(font->DrawTextW(sprite, L"Hello", -1, &box, DT_LEFT, 0xFF000000), 0);
    sprite->End();
    const D3DXVECTOR2 points[2] = {{0, 0}, {10, 10}};
    // Draw is called here without Begin and End around it and must still be accepted.
    EXPECT_EQ(line->Draw(points, 2, 0xFFFFFFFF), D3D_OK);
    device->EndScene();
    std::vector<unsigned char> rgba;
    UINT w = 0, h = 0;
    EXPECT_EQ(CaptureBackBuffer(device, rgba, w, h), D3DERR_INVALIDCALL);
    // The pair that brackets a device reset, with the lost call first. Both are made here without
    // a reset in between.
    font->OnLostDevice();
    font->OnResetDevice();
    SafeRelease(line);
    SafeRelease(font);
    SafeRelease(font);
    SafeRelease(sprite);
    SafeRelease(device);
}

}  // namespace
