// Erosion and grounds in the demo's scene, on a device that keeps everything on the CPU: as a
// build step, cancelled with the build, run a few steps a frame for the open lab (ending on the
// very bytes of the build step), stopped keeping its steps, and ended by a new build.
#include "demo/Tavrune.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressObserver.h"
#include "platform/gfx/NullDevice.h"
#include "support/SourceTreeRun.h"

namespace {

// Runs the demo's application without a window and follows erosion from its start to each way it
// can end. Start makes a fresh application with a fixed random seed, and Heights copies the
// ground, so that two runs can be compared byte for byte. With the lab closed, erosion is done
// inside the build; with it open, RebuildFromLab leaves it running and each AdvanceErosion call
// takes it further. A finished run, EndLabErosion, LostClient or a cancelled build ends it. The
// height map is 256 by 256, which gives the 65536 values compared.
constexpr int kCells = 256 * 256;

class SceneErosion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.InSourceTree());
    }

    void TearDown() override
    {
        Close();
        DXUTSetCommandLineForTesting({});
    }

    // Closes the application before, so a test may call it again to compare two runs. The command
    // line is set before the application is made, and the device before its first initialisation.
    // Seeding rand right before ResetClient gives each build the same random numbers, however many
    // the earlier steps drew.
    void Start(const std::vector<std::string>& arguments)
    {
        Close();
        DXUTSetCommandLineForTesting(arguments);
        app = new Tavrune();
        app->device = CreateNullDevice();
        app->OneTimeInit();
        app->InitClient();
        std::srand(7);
        app->ResetClient();
    }

    // Does nothing without an application, so the first Start and TearDown may both call it. The
    // device pointer is saved before the application is deleted, and the device is released last,
    // after the scene that was built on it.
    void Close()
    {
        if (!app)
            return;
        IDirect3DDevice9* device = app->device;
        app->ReleaseScene();
        delete app;
        app = nullptr;
        SafeRelease(device);
    }

    // Returns a copy, so later builds and erosion steps leave it as it was. The scene must have
    // its height map.
    std::vector<float> Heights() const
    {
        return std::vector<float>(app->session.scene.imageHeightMap->heights, app->session.scene.imageHeightMap->heights + kCells);
    }

    int Count(const std::string& message) const { return tree.Count(message); }

    // Comparing bytes is stricter than comparing numbers, since 0 and -0 are equal as floats but
    // differ here. The size is checked first, so memcmp stays inside both arrays.
    static bool SameBytes(const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    }

    SourceTreeRun tree;
    Tavrune* app = nullptr;
};

}  // namespace

TEST_F(SceneErosion, OffBuildsAndLogsAsBeforeWithTheMediaGrounds)
{
    Start({"-seed:7"});
    EXPECT_EQ(Count("eroded"), 0);
    EXPECT_EQ(Count("painted from the terrain"), 0);
    EXPECT_EQ(app->session.scene.erosionMaps, nullptr);
}

TEST_F(SceneErosion, ABuildStepErodesAndPaintsTheGroundsFromTheTerrain)
{
    Start({"-seed:7"});
    const std::vector<float> plain = Heights();
    Start({"-seed:7", "-erosion:40"});
    EXPECT_FALSE(SameBytes(plain, Heights()));
    ASSERT_NE(app->session.scene.erosionMaps, nullptr);
    EXPECT_EQ(app->session.scene.erosionMaps->flow.size(), static_cast<std::size_t>(kCells));
    EXPECT_EQ(Count("Terrain eroded: 40 steps"), 1);
    EXPECT_EQ(Count("Blend maps painted from the terrain"), 1);
    EXPECT_NE(app->lab.Status().find("Grounds now follow the terrain"), std::string::npos);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(app->session.scene.terrain->BlendMaps().size(), 3u);
    ASSERT_EQ(app->session.scene.terrain->BlendMaps()[0]->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 256u);
    // Thumbnails show the blend maps in use.
    EXPECT_EQ(app->session.scene.MapTextures()[3], app->session.scene.terrain->BlendMaps()[0]);
}

TEST_F(SceneErosion, ACancelDuringTheErosionKeepsTheSceneBefore)
{
    Start({"-seed:7", "-erosion:40"});
    const Terrain* before = app->session.scene.terrain.get();
    const std::vector<float> heights = Heights();
    // The message must match to the last space. Waiting until the fraction passes 0.3 makes the
    // cancel fall in the middle of the erosion, when steps have already been taken.
    SetProgressObserverForTesting([](const std::string& message, float fraction) {
        if (message == "Eroding terrain... " && fraction > 0.3f)
            CancelBuild();
    });
    app->KeyboardClient(VK_SPACE, true, false);
    SetProgressObserverForTesting(nullptr);
    // The same pointer shows that the terrain was kept, not built again to the same shape.
    EXPECT_EQ(app->session.scene.terrain.get(), before);
    EXPECT_TRUE(SameBytes(heights, Heights()));
    EXPECT_NE(app->session.scene.erosionMaps, nullptr);
    // The one message comes from the build in Start; the cancelled erosion must not report itself
    // as done.
    EXPECT_EQ(Count("Terrain eroded"), 1);
}

TEST_F(SceneErosion, TheLabsErosionInFramesEndsOnTheBytesOfTheBuildStep)
{
    Start({"-seed:7", "-erosion:40"});
    const std::vector<float> eroded = Heights();
    const std::vector<float> flow = app->session.scene.erosionMaps->flow;
    // The lab must be open before the rebuild, or the erosion would be finished inside the build
    // and nothing would be left running.
    app->lab.Toggle();
    app->RebuildFromLab();
    ASSERT_TRUE(app->session.erosion.Running());
    EXPECT_FALSE(SameBytes(eroded, Heights())) << "the build shows the ground before the erosion";
    int updates = 0;
    std::vector<float> previous = Heights();
    while (app->session.erosion.Running()) {
        app->session.AdvanceErosion(app->device);
        EXPECT_FALSE(SameBytes(previous, Heights())) << "each update shows more erosion";
        previous = Heights();
        ++updates;
    }
    // Two updates make twenty steps in the next test, so an update is ten steps and forty take
    // four updates.
    EXPECT_EQ(updates, 40 / kErosionStepsPerUpdate);
    EXPECT_TRUE(SameBytes(eroded, Heights()));
    ASSERT_NE(app->session.scene.erosionMaps, nullptr);
    EXPECT_TRUE(SameBytes(flow, app->session.scene.erosionMaps->flow));
    EXPECT_EQ(app->lab.Settings().erosion.iterations, 40);
}

TEST_F(SceneErosion, StoppedInFramesItKeepsItsStepsAsARunOfThatLengthWould)
{
    Start({"-seed:7", "-erosion:20"});
    const std::vector<float> twenty = Heights();
    Start({"-seed:7", "-erosion:40"});
    app->lab.Toggle();
    app->RebuildFromLab();
    app->session.AdvanceErosion(app->device);
    app->session.AdvanceErosion(app->device);
    app->EndLabErosion();  // what the lab's Cancel does
    EXPECT_FALSE(app->session.erosion.Running());
    EXPECT_TRUE(SameBytes(twenty, Heights()));
    // The setting drops from 40 to the steps really taken, so the command line the lab shows leads
    // to this same ground.
    EXPECT_EQ(app->lab.Settings().erosion.iterations, 20);
    EXPECT_NE(LabCommandLine(app->lab.Settings(), 7u).find("-erosion:20"), std::string::npos);
    EXPECT_NE(app->lab.Status().find("Erosion stopped after 20 steps"), std::string::npos);
}

TEST_F(SceneErosion, ANewSeedOrAResetDuringTheErosionEndsItCleanly)
{
    Start({"-seed:7", "-erosion:40"});
    app->lab.Toggle();
    app->RebuildFromLab();
    app->session.AdvanceErosion(app->device);
    // The space key starts a new build while the old erosion is still under way, so the running
    // erosion checked next belongs to the new world.
    app->KeyboardClient(VK_SPACE, true, false);
    ASSERT_TRUE(app->session.erosion.Running()) << "the new world erodes in frames too";
    app->session.AdvanceErosion(app->device);
    app->LostClient();
    EXPECT_FALSE(app->session.erosion.Running());
    EXPECT_EQ(app->session.scene.terrain, nullptr);
}

TEST_F(SceneErosion, ABuildCancelledDuringTheErosionGoesBackToAFinishedScene)
{
    Start({"-seed:7", "-erosion:10"});
    const std::vector<float> ten = Heights();
    Start({"-seed:7", "-erosion:40"});
    app->lab.Toggle();
    app->RebuildFromLab();
    // This single update brings the ground to ten steps, which is why the run with -erosion:10
    // above serves as the measure.
    app->session.AdvanceErosion(app->device);
    SetProgressObserverForTesting([](const std::string& message, float fraction) {
        // The cancel comes once some patches are made, while the new build is still unfinished and
        // the scene before it can be restored.
        if (message == "Creating patches" && fraction > 0.0f)
            CancelBuild();
    });
    app->KeyboardClient(VK_SPACE, true, false);
    SetProgressObserverForTesting(nullptr);
    EXPECT_EQ(Count("Build cancelled; the terrain before it is kept"), 1);
    EXPECT_FALSE(app->session.erosion.Running()) << "the scene gone back to is not eroding any more";
    EXPECT_TRUE(SameBytes(ten, Heights())) << "it is the ground of a finished ten-step run";
    // The setting must agree with the ground that was kept, ten steps and not the forty asked for.
    EXPECT_EQ(app->lab.Settings().erosion.iterations, 10);
}
