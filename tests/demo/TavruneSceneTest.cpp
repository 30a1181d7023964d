// The demo scene built and rebuilt on a device that keeps everything on the CPU.
#include "demo/Tavrune.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diagnostics/Logger.h"
#include "platform/gfx/NullDevice.h"

namespace {

// Runs in the source tree so the scene finds media/ and Terrain.fx, as the demo does.
class TavruneScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = std::filesystem::current_path();
        const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::current_path(source);
        previousLog = logging::RedirectForTesting(&log);
        app = new Tavrune();
        app->device = CreateNullDevice();
        app->OneTimeInit();
        app->InitClient();
    }

    void TearDown() override
    {
        if (!app)
            return;
        IDirect3DDevice9* device = app->device;
        app->ReleaseScene();
        delete app;
        SafeRelease(device);
        logging::RedirectForTesting(previousLog);
        std::filesystem::current_path(previousFolder);
    }

    static long ResidentKilobytes()
    {
        malloc_trim(0);
        std::ifstream statm("/proc/self/statm");
        long size = 0, resident = 0;
        statm >> size >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

    int Count(const std::string& message) const
    {
        int count = 0;
        std::istringstream lines(log.str());
        for (std::string line; std::getline(lines, line);)
            count += line.find(message) != std::string::npos;
        return count;
    }

    Tavrune* app = nullptr;
    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    std::filesystem::path previousFolder;
};

}  // namespace

TEST_F(TavruneScene, ShowPatchesIsTheEighthControlBelowTheSlider)
{
    CDXUTCheckBox* showPatches = app->hud.GetCheckBox(kShowPatches);
    ASSERT_NE(showPatches, nullptr);
    EXPECT_FALSE(showPatches->GetChecked());
    EXPECT_EQ(app->nextControlY, 168);
}

TEST_F(TavruneScene, ResetBuildsAndLostReleasesEverything)
{
    app->ResetClient();
    EXPECT_EQ(app->mapWidth, 256);
    EXPECT_EQ(app->mapHeight, 256);
    ASSERT_NE(app->terrain, nullptr);
    for (IDirect3DTexture9* texture : app->MapTextures())
        EXPECT_NE(texture, nullptr);
    EXPECT_EQ(Count("Terrain constructor Called."), 1);

    app->LostClient();
    EXPECT_EQ(app->terrain, nullptr);
    EXPECT_EQ(app->imageHeightMap, nullptr);
    EXPECT_EQ(app->randomHeightMap, nullptr);
    for (IDirect3DTexture9* texture : app->MapTextures())
        EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(Count("Terrain destructor Called."), 1);

    app->LostClient();  // a second release finds nothing
    EXPECT_EQ(Count("Terrain destructor Called."), 1);
}

TEST_F(TavruneScene, SpaceBarRebuildsOnKeyDownOnly)
{
    app->ResetClient();
    app->KeyboardClient(VK_SPACE, false, false);
    EXPECT_EQ(Count("Terrain constructor Called."), 1);
    app->KeyboardClient('A', true, false);
    EXPECT_EQ(Count("Terrain constructor Called."), 1);
    app->KeyboardClient(VK_SPACE, true, true);
    EXPECT_EQ(Count("Terrain destructor Called."), 1);
    EXPECT_EQ(Count("Terrain constructor Called."), 2);
    EXPECT_NE(app->terrain, nullptr);
}

TEST_F(TavruneScene, WithoutASceneOnlyTheHintIsQueued)
{
    app->RenderClient(0.0, 0.0f);
    EXPECT_EQ(app->hudLines, std::vector<std::string>{"Press SPACE BAR to randomize terrain."});
    EXPECT_EQ(app->frameTriangles, 0);
}

TEST_F(TavruneScene, FiftyRebuildsLeaveMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; leaks are its own check there";
#endif
    for (int i = 0; i < 5; ++i)
        app->KeyboardClient(VK_SPACE, true, false);
    const long before = ResidentKilobytes();
    for (int i = 0; i < 50; ++i)
        app->KeyboardClient(VK_SPACE, true, false);
    const long after = ResidentKilobytes();
    EXPECT_LT(after - before, 2048) << "resident memory grew from " << before << " kB to " << after << " kB";
}
