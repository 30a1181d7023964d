// The terrain lab in real frames of the demo on the offscreen device: F4 opens and closes it,
// its culling minimap shows the patches drawn in that frame lit and the culled ones dim, its
// ground clearance lifts an eye put into the hills unless switched off, and a light map cast
// again once the patches are drawn (their vertices then on the device only) is unchanged.
#include <cstddef>
#include <vector>

#include "DemoFrames.h"
#include "lab/GroundClearance.h"
#include "lab/Minimap.h"
#include "platform/gfx/Mesh.h"
#include "terrain/Patch.h"
#include "terrain/TerrainGrid.h"

namespace {

// The minimap's two shades of a patch.
constexpr Rgb kLit{0xF2, 0xD2, 0x7A};
constexpr Rgb kDim{0x3A, 0x43, 0x50};

// Each view leaves some patches in sight and culls others.
const View kViews[] = {
    {"start view", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}},
    {"towards the north-east corner", {60.0f, 30.0f, 60.0f}, {120.0f, 0.0f, 120.0f}},
    {"west, looking south", {-100.0f, 40.0f, 0.0f}, {-100.0f, 0.0f, -60.0f}},
};

class TerrainLabFrames : public DemoFrameTest {
protected:
    static void PressF4()
    {
        SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_F4, 1);
        SendMessage(DXUTGetHWND(), WM_KEYUP, VK_F4, 0xC0000001);
    }

    // The lab panel's area on screen: its place and size.
    RECT LabArea()
    {
        POINT at{};
        demo->lab.Dialog().GetLocation(at);
        return RECT{at.x, at.y, at.x + demo->lab.Dialog().GetWidth(), at.y + demo->lab.Dialog().GetHeight()};
    }
};

}  // namespace

TEST_F(TerrainLabFrames, F4OpensTheLabOverTheSceneAndClosesItAgain)
{
    EXPECT_FALSE(demo->lab.IsOpen()) << "the lab is closed at start";
    SettleGroundCache();
    const Frame closed(device);
    PressF4();
    const Frame open(device);
    ASSERT_TRUE(demo->lab.IsOpen());
    const RECT lab = LabArea();
    ASSERT_GT(lab.right - lab.left, 0);
    const int labPixels = (lab.right - lab.left) * (lab.bottom - lab.top);
    EXPECT_GT(open.DifferingPixels(closed, lab), labPixels / 4) << "the panel is drawn where the lab stands";
    EXPECT_EQ(open.DifferingPixels(closed, RECT{lab.right + 10, lab.top, 620, lab.bottom}), 0)
        << "nothing changes beside the lab";

    PressF4();
    const Frame closedAgain(device);
    EXPECT_FALSE(demo->lab.IsOpen());
    EXPECT_EQ(closedAgain.DifferingPixels(closed, lab), 0) << "the scene shows again where the lab stood";
}

TEST_F(TerrainLabFrames, MinimapShowsThisFramesDrawnPatchesLitAndCulledOnesDim)
{
    PressF4();
    const CDXUTCanvas* canvas = demo->lab.MinimapCanvas();
    ASSERT_NE(canvas, nullptr);
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        Look(view);
        const Frame frame(device);
        const RECT screen = canvas->GetScreenRect();

        MinimapView layout;
        layout.worldWidth = static_cast<float>(demo->session.scene.mapWidth);
        layout.worldDepth = static_cast<float>(demo->session.scene.mapHeight);
        for (const Patch* patch : demo->session.scene.terrain->Patches())
            layout.patches.push_back({patch->bounds.min.x, patch->bounds.min.z, patch->bounds.max.x, patch->bounds.max.z, false});
        const MinimapPicture picture = LayOutMinimap(layout, static_cast<float>(screen.right - screen.left));
        ASSERT_EQ(picture.cells.size(), demo->session.scene.terrain->Patches().size());

        int lit = 0, dim = 0, wrong = 0;
        for (std::size_t k = 0; k < picture.cells.size(); ++k) {
            const MinimapRect& cell = picture.cells[k];
            // Inside the cell, clear of its edges; the eye's dot and the view's edges may cover part
            // of a cell, so the shade that covers more of it tells.
            const RECT inside{screen.left + static_cast<LONG>(cell.left) + 2, screen.top + static_cast<LONG>(cell.top) + 2,
                              screen.left + static_cast<LONG>(cell.right) - 2, screen.top + static_cast<LONG>(cell.bottom) - 2};
            const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
            const int litPixels = frame.Matching(inside, kLit), dimPixels = frame.Matching(inside, kDim);
            const bool shownLit = litPixels > area / 4 && litPixels > dimPixels;
            const bool shownDim = dimPixels > area / 4 && dimPixels > litPixels;
            const Patch* patch = demo->session.scene.terrain->Patches()[k];
            const bool drawn = demo->camera.BoxInFrustum(patch->bounds.min, patch->bounds.max);
            lit += shownLit;
            dim += shownDim;
            wrong += shownLit != drawn || shownDim == drawn;
        }
        EXPECT_EQ(wrong, 0) << "patches whose shade is not whether they were drawn";
        EXPECT_EQ(lit, demo->session.scene.terrain->PatchesDrawn()) << "one lit cell for every patch drawn this frame";
        EXPECT_GT(lit, 0);
        EXPECT_GT(dim, 0);
    }
}

TEST_F(TerrainLabFrames, AnEyeInTheHillsIsLiftedUnlessTheClearanceIsSwitchedOff)
{
    DXUTRender3DEnvironment();
    EXPECT_EQ(*demo->camera.GetEyePt(), D3DXVECTOR3(-20.0f, 20.0f, -20.0f)) << "the start view is kept";

    // Half a unit above the highest grid point, looking away over the terrain.
    const HeightMap& ground = *demo->session.scene.imageHeightMap;
    const float* heights = ground.heights;
    const std::ptrdiff_t top = std::max_element(heights, heights + ground.width * ground.height) - heights;
    const float x = GridToWorld(static_cast<int>(top % ground.width), ground.width);
    const float z = GridToWorld(static_cast<int>(top / ground.width), ground.height);
    const float y = heights[top] + 0.5f;
    ASSERT_GT(y, 2.5f) << "above the camera's own floor";

    struct Case {
        const char* name;
        bool clearance;
        float eyeHeight;
    };
    for (const Case c : {Case{"on", true, heights[top] + kGroundClearance}, Case{"off", false, y}}) {
        SCOPED_TRACE(c.name);
        if (demo->lab.Settings().groundClearance != c.clearance)
            demo->lab.GroundClearanceBox()->OnHotkey();
        Look({c.name, {x, y, z}, {x - 10.0f, y - 5.0f, z - 10.0f}});
        DXUTRender3DEnvironment();
        EXPECT_EQ(demo->camera.GetEyePt()->x, x);
        EXPECT_EQ(demo->camera.GetEyePt()->z, z);
        EXPECT_FLOAT_EQ(demo->camera.GetEyePt()->y, c.eyeHeight);
    }
}

namespace {

std::vector<BYTE> LightMapTexels(IDirect3DTexture9* lightMap)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    std::vector<BYTE> texels;
    if (!lightMap || FAILED(lightMap->GetLevelDesc(0, &desc)) ||
        FAILED(lightMap->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return texels;
    for (UINT row = 0; row < desc.Height; ++row) {
        const BYTE* start = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch;
        texels.insert(texels.end(), start, start + desc.Width);
    }
    lightMap->UnlockRect(0);
    return texels;
}

}  // namespace

// Drawn patches keep their vertices on the device only; the light map cast again from them (as a
// dragged sun does) reads them there and comes out as it did at the build.
TEST_F(TerrainLabFrames, ALightMapCastFromDrawnPatchesMatchesTheBuildsOwn)
{
    const std::vector<BYTE> built = LightMapTexels(demo->session.scene.terrain->LightMap());
    ASSERT_FALSE(built.empty());
    Look(kViews[0]);
    SettleGroundCache();
    Frame first(device);
    int onDevice = 0;
    for (const Patch* patch : demo->session.scene.terrain->Patches())
        onDevice += patch->mesh && AsMesh(patch->mesh)->VerticesOnDevice();
    ASSERT_GT(onDevice, 0) << "no patch was drawn";
    demo->session.scene.terrain->CalculateLightMap();
    EXPECT_EQ(LightMapTexels(demo->session.scene.terrain->LightMap()), built);
    Frame second(device);
    // The scene between the statistics text and the thumbnails, left of the panel.
    const RECT scene{0, 160, 620, 440};
    EXPECT_EQ(second.DifferingPixels(first, scene), 0) << "the patches drew differently after the cast";
}
