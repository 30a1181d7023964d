// The ground cache on a device without a picture that refuses large render targets, or all of
// them: tiles fall back to smaller sizes, or the cache turns itself off, each said once, and the
// terrain is drawn all the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TerrainTestSupport.h"
#include "camera/Camera.h"
#include "platform/gfx/NullDevice.h"
#include "terrain/groundcache/GroundCache.h"

using namespace terrain_test;

namespace {

// Makes render targets only up to a size (none at 0).
class SmallTargetDevice final : public NullDevice {
public:
    // The limit is a side length in texels. At 0 it refuses all render targets, since a texture is
    // at least 1 wide.
    explicit SmallTargetDevice(UINT largestTarget) : NullDevice(800, 600), largestTarget(largestTarget) {}

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override
    {
        // One side over the limit is enough: with a limit of 64, 64 x 64 passes and 128 x 64 is
        // refused. Textures without render target usage go through at whatever size, so the rest
        // of the terrain can still make its own.
        if ((usage & D3DUSAGE_RENDERTARGET) && (width > largestTarget || height > largestTarget)) {
            if (texture)
                *texture = nullptr;
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        return NullDevice::CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
    }

private:
    UINT largestTarget;
};

// Sets the base class's eye and matrices itself: 6 units up, looking along +z and down by 6 units
// over 30.
class NearCamera : public Camera {
public:
    NearCamera()
    {
        const D3DXVECTOR3 eye(0.0f, 6.0f, -20.0f), at(0.0f, 0.0f, 10.0f), up(0.0f, 1.0f, 0.0f);
        m_vEye = eye;
        D3DXMatrixLookAtLH(&m_mView, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&m_mProj, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 1000.0f);
        // Comes last, once the view and the projection both hold their values.
        UpdateFrustum();
    }
};

std::wstring EffectPath()
{
    const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/Terrain.fx";
    return std::wstring(path.begin(), path.end());
}

// Counts lines, not occurrences: a line that holds the text twice adds 1.
int LinesContaining(const LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const std::string& line : log.Lines())
        count += line.find(text) != std::string::npos;
    return count;
}

}  // namespace

TEST(GroundCache, ARefusedTileSizeFallsBackToSmallerTilesAndNoTargetsAtAllTurnTheCacheOff)
{
    struct Case {
        UINT largestTarget;
        const char* logged;
        bool usable;
    };
    // With 64, requests for 128 and up fail and smaller ones work; with 0 no size works, so there
    // is nothing to fall back to.
    for (const Case c : {Case{64, "tiles stay at most 64 x 64", true},
                         Case{0, "Ground cache off: the device cannot make a texture to draw into", false}}) {
        SCOPED_TRACE(c.largestTarget);
        DevicePtr device(new SmallTargetDevice(c.largestTarget));
        auto map = MakeHeightMap(129, 129, [](int x, int z) { return static_cast<float>((x + z) % 7); });
        Terrain terrain;
        CutTerrain(terrain, device.get(), map.get(), {0.0f, -1.0f, 0.0f}, 4);
        ID3DXEffect* effect = nullptr;
        ASSERT_EQ(D3DXCreateEffectFromFileW(device.get(), EffectPath().c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                            nullptr),
                  D3D_OK);
        terrain.ReplaceEffect(effect);
        terrain.UseGroundCache(true);
        const NearCamera camera;
        LogCapture log;
        device->BeginScene();
        // Forty frames leave time to try smaller sizes, and a message repeated each frame would be
        // counted up to 40 times instead of once.
        for (int frame = 0; frame < 40; ++frame)
            terrain.Render(camera);
        device->EndScene();

        // The cache object exists even when it has turned itself off, so its state can be asked;
        // the lines below dereference it.
        ASSERT_NE(terrain.Cache(), nullptr);
        EXPECT_EQ(terrain.Cache()->Usable(), c.usable);
        EXPECT_EQ(LinesContaining(log, c.logged), 1) << "said once";
        int tiles = 0;
        for (size_t patch = 0; patch < terrain.Patches().size(); ++patch) {
            tiles += terrain.Cache()->TileOf(patch) != nullptr;
            // In the second case the bound is 0, so no patch may count as having a tile.
            EXPECT_LE(terrain.Cache()->Book().ReadySize(patch), static_cast<int>(c.largestTarget));
        }
        // Works both ways: a usable cache must hold at least one tile, an unusable one none.
        EXPECT_EQ(tiles > 0, c.usable);
        EXPECT_GT(terrain.PatchesDrawn(), 0) << "the terrain is drawn either way";
        terrain.Release();
    }
}
