// Level of detail on the real device: rough ground drawn with patches at mixed levels over a
// white clear, seen so that ground fills the whole picture, shows no background through a crack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TerrainTestSupport.h"
#include "camera/Camera.h"
#include "platform/gfx/D3D9.h"
#include "platform/gfx/FrameCapture.h"
#include "support/PresentParameters.h"
#include "terrain/Patch.h"

using namespace terrain_test;

namespace {

constexpr UINT kWidth = 160, kHeight = 120;

// Eye inside the map's square, looking down at it steeply enough that every ray meets ground.
class GroundFillingCamera : public Camera {
public:
    GroundFillingCamera()
    {
        const D3DXVECTOR3 eye(0.0f, 40.0f, -45.0f), at(0.0f, 0.0f, -10.0f), up(0.0f, 1.0f, 0.0f);
        m_vEye = eye;
        D3DXMatrixLookAtLH(&m_mView, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&m_mProj, 0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
        UpdateFrustum();
    }
};

class TerrainLod : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateWindowedTestDevice(kWidth, kHeight, &direct3d, &device), D3D_OK);
        // Heights that jump from point to point, so any edge vertex left off a neighbour's edge
        // would stand well clear of it.
        map = MakeHeightMap(129, 129, [](int x, int z) { return static_cast<float>((x * 7919 + z * 104729) % 97) / 8.0f; });
        CutTerrain(terrain, device, map.get(), {0.0f, 1.0f, 0.0f}, 8);
    }

    void TearDown() override
    {
        terrain.Release();
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
    }

    // Draws the patches over a white clear and returns how many pixels stayed white.
    int WhitePixels()
    {
        const GroundFillingCamera camera;
        device->SetTransform(D3DTS_VIEW, camera.GetViewMatrix());
        device->SetTransform(D3DTS_PROJECTION, camera.GetProjMatrix());
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(255, 255, 255), 1.0f, 0);
        device->BeginScene();
        terrain.RenderPatches(camera);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        std::vector<unsigned char> rgba;
        UINT width = 0, height = 0;
        EXPECT_EQ(CaptureBackBuffer(device, rgba, width, height), D3D_OK);
        int white = 0;
        for (size_t k = 0; k + 3 < rgba.size(); k += 4)
            white += rgba[k] > 250 && rgba[k + 1] > 250 && rgba[k + 2] > 250;
        return white;
    }

    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<HeightMap> map;
    Terrain terrain;
};

}  // namespace

TEST_F(TerrainLod, CoarseNextToFinePatchesLeaveNoCrack)
{
    ASSERT_EQ(WhitePixels(), 0) << "the whole picture must be ground";
    const int fullTriangles = terrain.TrianglesDrawn();
    const int fullPatches = terrain.PatchesDrawn();

    terrain.SetLevelOfDetail(true);
    // Coarse steps come early, so the view holds levels 1 to 3 side by side.
    terrain.SetLodMaxStepPixels(16.0f);
    EXPECT_EQ(WhitePixels(), 0);
    EXPECT_LT(terrain.TrianglesDrawn(), fullTriangles / 4);
    EXPECT_EQ(terrain.PatchesDrawn(), fullPatches);
}
