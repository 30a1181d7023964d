// Real frames of the demo on the offscreen device, read back: a demo started at 800 x 600 with
// -seed:7 from the source folder, and the pixels of the frames it draws.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "platform/gfx/FrameCapture.h"
#include "terrain/groundcache/GroundCache.h"

struct Rgb {
    int r, g, b;
};

struct View {
    const char* name;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
};

// A frame drawn by the framework and read back.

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

// The demo running on its own hidden window for the length of a test.
class DemoFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer's exit-time tracer crashes on the rasterizer's threads after the test
        // has passed; the logic behind these frames is covered under the sanitizers elsewhere.
        GTEST_SKIP() << "runs in the optimised build";
#endif
        previousFolder = std::filesystem::current_path();
        const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::current_path(source);
        previousLog = logging::RedirectForTesting(&log);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::vector<std::string> arguments = {"-width:800", "-height:600", "-quitafterframe:2000000000", "-forcevsync:0",
                                              "-seed:7"};
        for (const std::string& argument : ExtraArguments())
            arguments.push_back(argument);
        DXUTSetCommandLineForTesting(arguments);
        demo = new Tavrune();
        App::Start(800, 600, L"Tavrune Demo", demo);
        device = DXUTGetD3D9Device();
        ASSERT_NE(device, nullptr);
        ASSERT_NE(demo->session.scene.terrain, nullptr);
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

    // Options a fixture adds to the demo's command line.
    virtual std::vector<std::string> ExtraArguments() const { return {}; }

    void Look(const View& view)
    {
        D3DXVECTOR3 eye = view.eye, lookAt = view.lookAt;
        demo->camera.SetViewParams(&eye, &lookAt);
    }

    // Draws frames until the ground cache has every tile the view wants, so that two frames of
    // one view differ only by what the test changed between them.
    void SettleGroundCache()
    {
        for (int frame = 0; frame < 100; ++frame) {
            DXUTRender3DEnvironment();
            const GroundCache* cache = demo->session.scene.terrain ? demo->session.scene.terrain->Cache() : nullptr;
            if (!cache || cache->Settled())
                return;
        }
        ADD_FAILURE() << "the ground cache did not settle in 100 frames";
    }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    std::filesystem::path previousFolder;
    Tavrune* demo = nullptr;
    IDirect3DDevice9* device = nullptr;
};
