// The terrain lab in real frames of the demo on the offscreen device: F4 opens and closes it,
// its culling minimap shows the patches drawn in that frame lit and the culled ones dim, and
// its ground clearance lifts an eye put into the hills unless switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "lab/GroundClearance.h"
#include "lab/Minimap.h"
#include "platform/gfx/FrameCapture.h"
#include "terrain/Patch.h"
#include "terrain/TerrainGrid.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The minimap's two shades of a patch.
constexpr Rgb kLit{0xF2, 0xD2, 0x7A};
constexpr Rgb kDim{0x3A, 0x43, 0x50};

struct View {
    const char* name;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
};

// Each view leaves some patches in sight and culls others.
const View kViews[] = {
    {"start view", {-20.0f, 20.0f, -20.0f}, {20.0f, 0.0f, 20.0f}},
    {"towards the north-east corner", {60.0f, 30.0f, 60.0f}, {120.0f, 0.0f, 120.0f}},
    {"west, looking south", {-100.0f, 40.0f, 0.0f}, {-100.0f, 0.0f, -60.0f}},
};

class Frame {
public:
    explicit Frame(IDirect3DDevice9* device)
    {
        DXUTRender3DEnvironment();
        EXPECT_EQ(CaptureBackBuffer(device, rgba, width, height), D3D_OK);
    }

    Rgb At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height))
            return {0, 0, 0};
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    int DifferingPixels(const Frame& other, const RECT& area) const
    {
        int count = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) {
                const Rgb a = At(x, y), b = other.At(x, y);
                count += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        return count;
    }

    int Matching(const RECT& area, Rgb wanted) const
    {
        int count = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) {
                const Rgb c = At(x, y);
                count += std::abs(c.r - wanted.r) <= 2 && std::abs(c.g - wanted.g) <= 2 && std::abs(c.b - wanted.b) <= 2;
            }
        return count;
    }

private:
    std::vector<unsigned char> rgba;
    UINT width = 0, height = 0;
};

class TerrainLabFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer's exit-time tracer crashes on the rasterizer's threads after the test
        // has passed; the lab's logic is covered under the sanitizers by the lab tests.
        GTEST_SKIP() << "runs in the optimised build";
#endif
        previousFolder = std::filesystem::current_path();
        const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::current_path(source);
        previousLog = logging::RedirectForTesting(&log);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DXUTSetCommandLineForTesting({"-width:800", "-height:600", "-quitafterframe:2000000000", "-forcevsync:0", "-seed:7"});
        demo = new Tavrune();
        App::Start(800, 600, L"Tavrune Demo", demo);
        device = DXUTGetD3D9Device();
        ASSERT_NE(device, nullptr);
        ASSERT_NE(demo->terrain, nullptr);
    }

    void TearDown() override
    {
        if (!previousLog)
            return;
        DXUTShutdown();
        // The framework deletes the application only when its window was closed.
        if (theApp == demo)
            delete demo;
        theApp = nullptr;
        DXUTSetCommandLineForTesting({});
        logging::RedirectForTesting(previousLog);
        std::filesystem::current_path(previousFolder);
    }

    static void PressF4()
    {
        SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_F4, 1);
        SendMessage(DXUTGetHWND(), WM_KEYUP, VK_F4, 0xC0000001);
    }

    void Look(const View& view)
    {
        D3DXVECTOR3 eye = view.eye, lookAt = view.lookAt;
        demo->camera.SetViewParams(&eye, &lookAt);
    }

    // The lab panel's area on screen: its place and size.
    RECT LabArea()
    {
        POINT at{};
        demo->lab.Dialog().GetLocation(at);
        return RECT{at.x, at.y, at.x + demo->lab.Dialog().GetWidth(), at.y + demo->lab.Dialog().GetHeight()};
    }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    std::filesystem::path previousFolder;
    Tavrune* demo = nullptr;
    IDirect3DDevice9* device = nullptr;
};

}  // namespace

TEST_F(TerrainLabFrames, F4OpensTheLabOverTheSceneAndClosesItAgain)
{
    EXPECT_FALSE(demo->lab.IsOpen()) << "the lab is closed at start";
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
        layout.worldWidth = static_cast<float>(demo->mapWidth);
        layout.worldDepth = static_cast<float>(demo->mapHeight);
        for (const Patch* patch : demo->terrain->patches)
            layout.patches.push_back({patch->bounds.min.x, patch->bounds.min.z, patch->bounds.max.x, patch->bounds.max.z, false});
        const MinimapPicture picture = LayOutMinimap(layout, static_cast<float>(screen.right - screen.left));
        ASSERT_EQ(picture.cells.size(), demo->terrain->patches.size());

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
            const Patch* patch = demo->terrain->patches[k];
            const bool drawn = demo->camera.BoxInFrustum(patch->bounds.min, patch->bounds.max);
            lit += shownLit;
            dim += shownDim;
            wrong += shownLit != drawn || shownDim == drawn;
        }
        EXPECT_EQ(wrong, 0) << "patches whose shade is not whether they were drawn";
        EXPECT_EQ(lit, demo->terrain->patchesDrawn) << "one lit cell for every patch drawn this frame";
        EXPECT_GT(lit, 0);
        EXPECT_GT(dim, 0);
    }
}

TEST_F(TerrainLabFrames, AnEyeInTheHillsIsLiftedUnlessTheClearanceIsSwitchedOff)
{
    DXUTRender3DEnvironment();
    EXPECT_EQ(*demo->camera.GetEyePt(), D3DXVECTOR3(-20.0f, 20.0f, -20.0f)) << "the start view is kept";

    // Half a unit above the highest grid point, looking away over the terrain.
    const HeightMap& ground = *demo->imageHeightMap;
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
