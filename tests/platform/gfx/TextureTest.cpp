// Texture levels, locks and descriptions on the null device, where textures live in CPU memory.
#include <gtest/gtest.h>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/NullDevice.h"

namespace {

// Creates textures on a null device and checks what their locks, level descriptions and reference
// counts report, including the calls that must be refused. Each test gets a fresh device from the
// fixture, makes its textures, and releases them before TearDown releases the device. Texels are
// reached through LockRect, where rows lie Pitch bytes apart, and each successful lock needs its
// UnlockRect before the level can be locked again. A last test, which needs no device, covers the
// D3DX buffer.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override { device = CreateNullDevice(); ASSERT_NE(device, nullptr); }
    void TearDown() override { SafeRelease(device); }
    IDirect3DDevice9* device = nullptr;
};

TEST_F(TextureTest, LockedBytesSurviveUnlockAndRelock)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 37, 5, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Fatal on purpose: with a pitch below 37 the rows would overlap, and the loops below would
    // compare bytes that later rows had overwritten.
    ASSERT_GE(locked.Pitch, 37);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            static_cast<BYTE*>(locked.pBits)[y * locked.Pitch + x] = static_cast<BYTE>(x * 7 + y * 31);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // A separate struct keeps the first lock's pitch for comparison and makes sure the pointer
    // read below comes from the second lock.
    D3DLOCKED_RECT again{};
    ASSERT_EQ(texture->LockRect(0, &again, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(again.Pitch, locked.Pitch);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(static_cast<BYTE*>(again.pBits)[y * again.Pitch + x], static_cast<BYTE>(x * 7 + y * 31));
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    SafeRelease(texture);
}

TEST_F(TextureTest, PitchCoversARowOfTexels)
{
    struct Case {
        D3DFORMAT format;
        int bytesPerTexel;
    };
    for (const Case& c : {Case{D3DFMT_L8, 1}, Case{D3DFMT_A8R8G8B8, 4}, Case{D3DFMT_X8R8G8B8, 4}}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTexture(device, 100, 3, 1, D3DUSAGE_DYNAMIC, c.format, D3DPOOL_DEFAULT, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // The lower bound is 100 bytes for L8 and 400 for the four-byte formats. Padding is
        // allowed, so the pitch isn't compared for equality.
        EXPECT_GE(locked.Pitch, 100 * c.bytesPerTexel) << c.format;
        texture->UnlockRect(0);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Width, 100u);
        EXPECT_EQ(desc.Height, 3u);
        EXPECT_EQ(desc.Usage, D3DUSAGE_DYNAMIC);
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
        SafeRelease(texture);
    }
}

TEST_F(TextureTest, LockMisuseIsAnInvalidCallAndHarmless)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    // The order of calls matters from here on: an unlock with no lock, a second lock, a lock of a
    // level the texture doesn't have, and a second unlock must each be refused without changing
    // the lock state that the next call relies on.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    D3DLOCKED_RECT second{};
    EXPECT_EQ(texture->LockRect(0, &second, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(1, &second, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    // The right and bottom edges are exclusive, so 16 is the largest that fits; 17 reaches one
    // texel too far while the other edges are valid.
    const RECT outside{8, 8, 17, 9};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    // Succeeds only if the refused rectangle left the level unlocked.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    SafeRelease(texture);
}

TEST_F(TextureTest, SubRectangleLockPointsAtItsCorner)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    // Kept past the unlock only to compare addresses, never to read through. The comparison relies
    // on the level's storage staying in place between the two locks.
    BYTE* base = static_cast<BYTE*>(whole.pBits);
    texture->UnlockRect(0);
    const RECT corner{3, 2, 5, 4};
    D3DLOCKED_RECT part{};
    ASSERT_EQ(texture->LockRect(0, &part, &corner, 0), D3D_OK);
    // The corner is at column 3, row 2: two whole rows down, then 3 * 4 = 12 bytes along for
    // four-byte texels. The sub-rectangle keeps the pitch of the whole level.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits), base + 2 * whole.Pitch + 3 * 4);
    texture->UnlockRect(0);
    SafeRelease(texture);
}

TEST_F(TextureTest, ZeroLevelsMakesTheFullChain)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 256, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // The longer side decides: 256 halves eight times before it reaches 1, which makes nine
    // levels, numbered 0 to 8.
    ASSERT_EQ(texture->GetLevelCount(), 9u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(8, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    // The sides shrink separately and stop at 1. At level 6 the width is 256 >> 6 = 4 and the
    // height 64 >> 6 = 1; at level 8 the height would shift to 0 and is held at 1.
    ASSERT_EQ(texture->GetLevelDesc(6, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(texture->GetLevelDesc(9, &desc), D3DERR_INVALIDCALL);
    SafeRelease(texture);
}

TEST_F(TextureTest, BadCreationArgumentsFail)
{
    // A non-null start that is never dereferenced, so the null check shows that the failed call
    // cleared it.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(this);
    EXPECT_EQ(device->CreateTexture(0, 16, 1, 0, D3DFMT_L8, D3DPOOL_DEFAULT, &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    // Each call here breaks one rule: a zero width, a depth-stencil format, a width of 1,048,576,
    // and dynamic usage in the managed pool.
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_D24S8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(1u << 20, 16, 1, 0, D3DFMT_L8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureTest, SafeReleaseTwiceReleasesOnce)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Raises the count to two. The first SafeRelease takes it to one and clears the pointer, so
    // the second finds null and does nothing; the alias then drops the last reference and gets 0
    // back.
    texture->AddRef();
    IDirect3DTexture9* alias = texture;
    SafeRelease(texture);
    EXPECT_EQ(texture, nullptr);
    SafeRelease(texture);
    // The extra reference is still there, so the object is alive and answers.
    EXPECT_EQ(alias->GetLevelCount(), 1u);
    EXPECT_EQ(alias->Release(), 0u);
}

TEST(D3DXBufferTest, HoldsTheRequestedBytes)
{
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(40, &buffer), D3D_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 40u);
    ASSERT_NE(buffer->GetBufferPointer(), nullptr);
    // Index 39 is the last of the 40 bytes, so this writes right up to the end of the buffer.
    static_cast<BYTE*>(buffer->GetBufferPointer())[39] = 7;
    SafeRelease(buffer);
    SafeRelease(buffer);
    EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
