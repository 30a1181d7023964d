// The demo scene built and rebuilt on a device that keeps everything on the CPU.
#include "demo/Tavrune.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressObserver.h"
#include "platform/gfx/NullDevice.h"
#include "support/PresentParameters.h"
#include "support/SourceTreeRun.h"

namespace {

// Fixture that gives each test its own demo on a device that draws nothing, and closes it
// afterwards. SetUp stops after OneTimeInit and InitClient, so no scene exists until a test calls
// ResetClient or presses the space bar. Tests follow the work through the scene's data and by
// counting logged messages.
class TavruneScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion returns from SetUp at once with app still null. GoogleTest then skips
        // the test body but still runs TearDown, which is why TearDown checks app first.
        ASSERT_TRUE(tree.InSourceTree());
        app = new Tavrune();
        app->device = CreateNullDevice();
        app->OneTimeInit();
        app->InitClient();
    }

    void TearDown() override
    {
        if (!app)
            return;
        CloseApp();
        // Takes away the arguments Restart may have set, so that the next test in this process
        // starts without them.
        DXUTSetCommandLineForTesting({});
    }

    // Tears down in order of dependence: the scene goes while its device still lives, then the
    // demo, then the device, and last the Direct3D object that may have created it. Restart uses
    // it too, so app is set to null for whoever comes next.
    void CloseApp()
    {
        // Copied out first, because the pointer lives in the demo and is still needed once the
        // demo is deleted.
        IDirect3DDevice9* device = app->device;
        app->ReleaseScene();
        delete app;
        app = nullptr;
        SafeRelease(device);
        SafeRelease(direct3d);
    }

    // Starts the demo again as if run with `arguments`; `drawing` gives it a device that draws,
    // as an export needs (it bakes the ground by drawing it), else one that draws nothing.
    void Restart(const std::vector<std::string>& arguments, bool drawing = false)
    {
        CloseApp();
        // The arguments are set before the demo is constructed and initialised, so they are in
        // place whichever of those steps reads them.
        DXUTSetCommandLineForTesting(arguments);
        app = new Tavrune();
        if (drawing)
            ASSERT_EQ(CreateWindowedTestDevice(800, 600, &direct3d, &app->device), D3D_OK);
        else
            app->device = CreateNullDevice();
        app->OneTimeInit();
        app->InitClient();
    }

    // Resident memory of this process in kilobytes, read from the kernel and not from the
    // allocator, so growth shows whichever code caused it.
    static long ResidentKilobytes()
    {
        // Hands free heap pages back to the system first; otherwise memory already freed would
        // still count as resident.
        malloc_trim(0);
        std::ifstream statm("/proc/self/statm");
        long size = 0, resident = 0;
        statm >> size >> resident;
        // statm counts in pages, and its second number is the resident set. With pages of 4096
        // bytes the factor is 4, so 1000 pages give 4000 kB.
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

    // Counts add up over a test, so the expected numbers include the messages of earlier steps.
    int Count(const std::string& message) const { return tree.Count(message); }

    SourceTreeRun tree;
    Tavrune* app = nullptr;
    // Stays null unless Restart asked for a drawing device.
    IDirect3D9* direct3d = nullptr;
};

}  // namespace

TEST_F(TavruneScene, ShowPatchesIsTheEighthControlBelowTheSlider)
{
    CDXUTCheckBox* showPatches = app->hud.GetCheckBox(kShowPatches);
    ASSERT_NE(showPatches, nullptr);
    EXPECT_FALSE(showPatches->GetChecked());
    EXPECT_EQ(showPatches->GetY(), 168);
}

TEST_F(TavruneScene, TheLabButtonSitsUnderShowPatchesAndTogglesTheLab)
{
    CDXUTButton* labButton = app->hud.GetButton(kTerrainLabButton);
    ASSERT_NE(labButton, nullptr);
    // 24 below the check box at 168, which is one row further down.
    EXPECT_EQ(labButton->GetY(), 192);
    EXPECT_EQ(labButton->GetHotkey(), VK_F4);
    EXPECT_FALSE(app->lab.IsOpen());
    // The event goes straight to the handler, so this covers what a click does and not whether the
    // mouse hits the button. The same event both opens and closes the lab.
    app->OnGUIEvent(EVENT_BUTTON_CLICKED, kTerrainLabButton, labButton);
    EXPECT_TRUE(app->lab.IsOpen());
    app->OnGUIEvent(EVENT_BUTTON_CLICKED, kTerrainLabButton, labButton);
    EXPECT_FALSE(app->lab.IsOpen());
}

TEST_F(TavruneScene, DefaultSettingsBuildTheMapsOfTheFixedValues)
{
    std::srand(7);
    app->ResetClient();
    ASSERT_NE(app->session.scene.imageHeightMap, nullptr);

    // Seeded again with the same number, so that std::rand below yields what the demo's own build
    // drew. The comparison depends on both sides taking the same value from the sequence.
    std::srand(7);
    HeightMap combined(256, 256, 30.0f);
    combined.LoadFromImage(app->device, "media/hm.bmp");
    HeightMap noise(256, 256, 30.0f);
    noise.GenerateRandom(std::rand() % 2000, 1.5f, 0.6f, 7);
    // Combine changes only the image map. The noise map stays as generated and can still be
    // compared with the scene's random map below.
    combined.Combine(noise);
    ASSERT_EQ(app->session.scene.imageHeightMap->width, 256);
    // Compares bytes, not values within a tolerance: the build must give exactly these floats, 256
    // * 256 * 4 = 262144 bytes of them.
    EXPECT_EQ(std::memcmp(app->session.scene.imageHeightMap->heights, combined.heights, sizeof(float) * 256 * 256), 0);
    EXPECT_EQ(std::memcmp(app->session.scene.randomHeightMap->heights, noise.heights, sizeof(float) * 256 * 256), 0);
    EXPECT_EQ(app->session.scene.terrain->Patches().size(), 100u);
}

TEST_F(TavruneScene, ALabRebuildKeepsTheNoiseAndASpacePressChangesIt)
{
    std::srand(7);
    app->ResetClient();
    // A copy, because a rebuild replaces the height map and a pointer into the old one would
    // dangle.
    const std::vector<float> noise(app->session.scene.randomHeightMap->heights, app->session.scene.randomHeightMap->heights + 256 * 256);
    // Looks the map up through the session on every call, so it always compares with the scene of
    // that moment.
    const auto sameNoise = [&] {
        return std::equal(noise.begin(), noise.end(), app->session.scene.randomHeightMap->heights);
    };
    app->RebuildFromLab();
    EXPECT_TRUE(sameNoise());
    // One from ResetClient and one from the lab: the rebuild really ran, and the noise was not the
    // same merely because nothing happened.
    EXPECT_EQ(Count("Terrain constructor Called."), 2);
    app->KeyboardClient(VK_SPACE, true, false);
    EXPECT_EQ(Count("Terrain constructor Called."), 3);
    EXPECT_FALSE(sameNoise());
}

TEST_F(TavruneScene, ADeviceResetBuildsTheSameWorldAndTheSpaceBarANewOne)
{
    std::srand(7);
    app->ResetClient();
    const std::vector<float> combined(app->session.scene.imageHeightMap->heights, app->session.scene.imageHeightMap->heights + 256 * 256);
    const auto sameWorld = [&] {
        return std::equal(combined.begin(), combined.end(), app->session.scene.imageHeightMap->heights);
    };
    const std::optional<unsigned> seed = app->session.RebuildingSeed();
    // The session reports the number given to srand above as the seed of this world.
    ASSERT_EQ(seed, 7u);

    // What the framework does for a resize, full screen or a device change.
    for (int reset = 0; reset < 2; ++reset) {
        app->LostClient();
        app->ResetClient();
        EXPECT_TRUE(sameWorld());
        EXPECT_EQ(app->session.RebuildingSeed(), seed) << "the lab's command line still describes this world";
    }
    EXPECT_EQ(Count("Terrain constructor Called."), 3) << "a reset still builds, and logs it";

    app->KeyboardClient(VK_SPACE, true, false);
    EXPECT_FALSE(sameWorld());
    // Taken after the key press, so the last reset is measured against the new world and not the
    // one built from seed 7.
    const std::vector<float> next(app->session.scene.imageHeightMap->heights, app->session.scene.imageHeightMap->heights + 256 * 256);
    app->LostClient();
    app->ResetClient();
    EXPECT_TRUE(std::equal(next.begin(), next.end(), app->session.scene.imageHeightMap->heights)) << "the new world is kept too";
}

TEST_F(TavruneScene, ResetBuildsAndLostReleasesEverything)
{
    app->ResetClient();
    EXPECT_EQ(app->session.scene.mapWidth, 256);
    EXPECT_EQ(app->session.scene.mapHeight, 256);
    ASSERT_NE(app->session.scene.terrain, nullptr);
    for (IDirect3DTexture9* texture : app->session.scene.MapTextures())
        EXPECT_NE(texture, nullptr);
    EXPECT_EQ(Count("Terrain constructor Called."), 1);

    app->LostClient();
    EXPECT_EQ(app->session.scene.terrain, nullptr);
    EXPECT_EQ(app->session.scene.imageHeightMap, nullptr);
    EXPECT_EQ(app->session.scene.randomHeightMap, nullptr);
    for (IDirect3DTexture9* texture : app->session.scene.MapTextures())
        EXPECT_EQ(texture, nullptr);
    // The logged destructor shows that the terrain was destroyed and not just that the pointer was
    // cleared.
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
    // The third argument is true here and the rebuild still happens; only the key and its being
    // down decide. One destructor and one more constructor show that the old terrain was replaced.
    app->KeyboardClient(VK_SPACE, true, true);
    EXPECT_EQ(Count("Terrain destructor Called."), 1);
    EXPECT_EQ(Count("Terrain constructor Called."), 2);
    EXPECT_NE(app->session.scene.terrain, nullptr);
}

TEST_F(TavruneScene, AnExportRunsWhileFramesGoOnAndItsOutcomeStaysUntilSeen)
{
    // The process id keeps test runs side by side out of each other's folders. Clearing the folder
    // first removes what an earlier run with the same id may have left.
    const std::filesystem::path parent =
        std::filesystem::temp_directory_path() / ("tavrune-scene-export-" + std::to_string(::getpid()));
    std::filesystem::remove_all(parent);
    Restart({"-exporttexture:256"}, true);
    app->ResetClient();
    // Runs one frame and returns the HUD lines that its render queued. The list is emptied just
    // before rendering, so lines of earlier frames cannot satisfy a check.
    const auto frame = [this](double time) {
        app->FrameMoveClient(time, 0.0f);
        app->hudLines.clear();
        app->RenderClient(time, 0.0f);
        return app->hudLines;
    };
    const auto shows = [](const std::vector<std::string>& lines, const std::string& start) {
        // rfind with position 0 can match only at index 0, so this tests for a prefix without
        // searching the whole line.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };

    app->StartExport(parent.string());
    // The second request comes while the first export is still at work and must be refused with
    // one logged line, not queued.
    app->StartExport(parent.string());
    EXPECT_EQ(Count("Export refused: an export is already running"), 1);
    double time = 0.0;
    int framesWhileExporting = 0;
    for (;;) {
        time += 0.001;
        const std::vector<std::string> lines = frame(time);
        // Asked after the frame has run, because it is a frame that takes in the finished export.
        // That same frame must already show the outcome.
        if (!app->Exporting()) {
            EXPECT_TRUE(shows(lines, "Exported to ")) << "the frame that hears of the outcome shows it";
            break;
        }
        ++framesWhileExporting;
        EXPECT_TRUE(shows(lines, "Exporting... ")) << "the HUD shows that work goes on";
    }
    // Guards the loop above: had the export ended in the first frame, the progress line would
    // never have been checked.
    EXPECT_GT(framesWhileExporting, 0);
    EXPECT_EQ(Count("Exported to " + parent.string()), 1);

    // At one frame a second the outcome stays for sixty frames in all.
    for (int k = 1; k < 60; ++k)
        EXPECT_TRUE(shows(frame(time + k), "Exported to ")) << "frame " << k;
    // The frame that ended the loop was the first, and k from 1 to 59 makes sixty. At one second a
    // frame the four seconds are long over, so here the frame count decides.
    EXPECT_FALSE(shows(frame(time + 60), "Exported to "));

    // At a thousand frames a second it stays for four seconds.
    app->StartExport(parent.string());
    // Completes the export before the next frame, so the outcome's first showing falls exactly at
    // time + 100.
    app->FinishExport();
    const std::vector<std::string> first = frame(time + 100.0);
    ASSERT_TRUE(shows(first, "Exported to "));
    // Frames 10 ms apart: the last, k = 389, is 3.89 s after the first. That is far more than
    // sixty frames, so here the four seconds decide. The outcome goes only when both limits are
    // passed.
    for (int k = 1; k < 390; ++k)
        EXPECT_TRUE(shows(frame(time + 100.0 + 0.01 * k), "Exported to ")) << "frame " << k;
    EXPECT_FALSE(shows(frame(time + 104.0), "Exported to "));
    std::filesystem::remove_all(parent);
}

TEST_F(TavruneScene, ACancelledBuildKeepsTheSceneAndTheLabSettingsWhateverItsStep)
{
    std::srand(7);
    app->ResetClient();
    // Kept to compare identity: after a cancel the very same Terrain object must still be there,
    // not an equal one built again.
    const Terrain* before = app->session.scene.terrain.get();
    const std::vector<float> heights(app->session.scene.imageHeightMap->heights, app->session.scene.imageHeightMap->heights + 256 * 256);
    const std::optional<unsigned> seed = app->session.RebuildingSeed();

    // Cancels in each of these steps in turn, because each leaves a different amount of half-built
    // work to be dropped.
    for (const char* step : {"Constructing terrain... ", "Creating patches", "Calculating Lightmap",
                             "Smoothing the Lightmap"}) {
        std::vector<float> bar;
        SetProgressObserverForTesting([&bar, step](const std::string& message, float fraction) {
            bar.push_back(fraction);
            // Waits for a fraction above zero, so the cancel is not asked for by a report of no
            // progress at all.
            if (message == step && fraction > 0.0f)
                CancelBuild();  // what Escape in a progress frame does
        });
        const int builds = Count("Terrain constructor Called.");
        app->KeyboardClient(VK_SPACE, true, false);
        // The observer holds a reference to bar, which ends with this pass of the loop, so it must
        // be removed before then.
        SetProgressObserverForTesting(nullptr);

        EXPECT_EQ(app->session.scene.terrain.get(), before) << step;
        EXPECT_TRUE(std::equal(heights.begin(), heights.end(), app->session.scene.imageHeightMap->heights)) << step;
        EXPECT_EQ(app->session.RebuildingSeed(), seed) << step;
        // At most one more: a cancel may come before or after the new terrain's constructor logs
        // its line, depending on the step.
        EXPECT_LE(Count("Terrain constructor Called."), builds + 1) << step;
        EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << "the bar never goes back: " << step;
    }
    EXPECT_EQ(Count("Build cancelled; the terrain before it is kept"), 4);

    // A cancelled build puts the lab's settings back to those of the scene kept.
    LabSettings asked = app->lab.Settings();
    asked.octaves = 3;
    app->lab.RestoreBuildSettings(asked);  // as if the user had moved the slider
    ASSERT_EQ(app->lab.Settings().octaves, 3);
    SetProgressObserverForTesting([](const std::string& message, float) {
        if (message == "Calculating Lightmap")
            CancelBuild();
    });
    app->KeyboardClient(VK_SPACE, true, false);
    SetProgressObserverForTesting(nullptr);
    EXPECT_EQ(app->session.scene.terrain.get(), before);
    // 7 is the value the kept scene was built with; the 3 asked for belonged to the build that was
    // dropped.
    EXPECT_EQ(app->lab.Settings().octaves, 7);

    // Without a cancel the next build replaces the scene.
    app->KeyboardClient(VK_SPACE, true, false);
    EXPECT_NE(app->session.scene.terrain, nullptr);
    // Compares heights, not the old pointer: the old terrain is gone by now, and a new one could
    // be allocated at the same address.
    EXPECT_FALSE(std::equal(heights.begin(), heights.end(), app->session.scene.imageHeightMap->heights));
}

TEST_F(TavruneScene, WithoutASceneOnlyTheHintIsQueued)
{
    app->RenderClient(0.0, 0.0f);
    // Compares the whole list, so any further line, such as statistics without a scene, would
    // fail.
    EXPECT_EQ(app->hudLines, std::vector<std::string>{"Press SPACE BAR to randomize terrain."});
    EXPECT_EQ(app->frameTriangles, 0);
}

TEST_F(TavruneScene, FiftyRebuildsLeaveMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine; leaks are its own check there";
#endif
    // Warms up first, so that one-time allocations and the heap's growth to its working size are
    // in the first reading and do not count as a leak.
    for (int i = 0; i < 5; ++i)
        app->KeyboardClient(VK_SPACE, true, false);
    const long before = ResidentKilobytes();
    for (int i = 0; i < 50; ++i)
        app->KeyboardClient(VK_SPACE, true, false);
    const long after = ResidentKilobytes();
    // 2048 kB over fifty rebuilds allows about 41 kB each. One leaked 256 x 256 map of floats is
    // 256 kB, which would add up to 12800 kB, so even a single lost map per rebuild is caught.
    EXPECT_LT(after - before, 2048) << "resident memory grew from " << before << " kB to " << after << " kB";
}

TEST_F(TavruneScene, AHeightFileOrFolderThatCannotBeOpenedKeepsTheSceneWithOneLine)
{
    std::srand(7);
    app->ResetClient();
    const Terrain* before = app->session.scene.terrain.get();
    const std::vector<float> heights(app->session.scene.imageHeightMap->heights, app->session.scene.imageHeightMap->heights + 256 * 256);
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("tavrune-open-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "empty");
    std::filesystem::create_directories(scratch / "broken");
    // JSON cut off after a key, so parsing must fail although both files of the folder exist. The
    // temporary stream closes at the end of the statement, so the text is on disk before the demo
    // reads it.
    std::ofstream(scratch / "broken" / "terrain.json") << "{\"grid\":";
    std::ofstream(scratch / "broken" / "height.r32") << std::string(16, '\0');
    const float nan = std::nanf("");
    // 4 bytes of NaN and 12 zero bytes make 16 bytes, four floats of which only the first is bad.
    // The file is thus refused for its contents, not for being missing or empty.
    std::ofstream(scratch / "nan.r32").write(reinterpret_cast<const char*>(&nan), sizeof(nan)) << std::string(12, '\0');
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(scratch / "nan.r32").string(), "is NaN (refused"},
        {(scratch / "missing.hgt").string(), "cannot open the file"},
        {(scratch / "empty").string(), "not an export folder"},
        {(scratch / "broken").string(), "terrain.json: not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        app->OpenPath(c.path);
        EXPECT_EQ(app->session.scene.terrain.get(), before);
        EXPECT_TRUE(std::equal(heights.begin(), heights.end(), app->session.scene.imageHeightMap->heights));
        EXPECT_NE(app->lab.Status().find(c.reason), std::string::npos) << app->lab.Status();
        EXPECT_NE(app->lab.Status().find(c.path), std::string::npos) << app->lab.Status();
        EXPECT_EQ(app->lab.Status().find('\n'), std::string::npos) << "one line: " << app->lab.Status();
        EXPECT_EQ(Count("*****ERROR***** Cannot open " + c.path), 1);
        // A failed open must leave no rebuild request behind in the lab.
        EXPECT_FALSE(app->lab.ConsumeRebuildRequest());
    }
    std::filesystem::remove_all(scratch);
}

TEST_F(TavruneScene, AnOpenedFolderGivesItsHeightsBitForBitAndACancelledOpenKeepsTheScene)
{
    // Size 64 and height 47 differ from the 256 and 30 of the default world, so finding them again
    // later shows that they came from the folder.
    Restart({"-seed:3", "-mapsize:64", "-maxheight:47", "-exporttexture:16"}, true);
    app->ResetClient();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("tavrune-reopen-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    const std::string folder = app->ExportScene(scratch.string());
    ASSERT_FALSE(folder.empty());
    std::ifstream r32File(folder + "/height.r32", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string r32((std::istreambuf_iterator<char>(r32File)), std::istreambuf_iterator<char>());

    // A new world with other settings, then the folder opened and its build cancelled.
    LabSettings other = app->lab.Settings();
    // 32 and 20 differ from the exported 64 and 47, so the checks after the cancel can tell the
    // restored settings from those of the folder.
    other.mapSize = 32;
    other.maxHeight = 20.0f;
    app->lab.AdoptLoadedSettings(other, app->lab.Sun());
    app->KeyboardClient(VK_SPACE, true, false);
    const Terrain* before = app->session.scene.terrain.get();
    const std::optional<unsigned> seed = app->session.RebuildingSeed();
    SetProgressObserverForTesting([](const std::string& message, float) {
        if (message == "Calculating Lightmap")
            CancelBuild();
    });
    // Cancelled after the folder's settings and heights were taken up for the build, so the scene,
    // the lab's settings and the seed must all go back to the world before.
    EXPECT_FALSE(app->OpenTerrainFolder(folder));
    SetProgressObserverForTesting(nullptr);
    EXPECT_EQ(app->session.scene.terrain.get(), before);
    EXPECT_EQ(app->lab.Settings().mapSize, 32);
    EXPECT_EQ(app->lab.Settings().maxHeight, 20.0f);
    EXPECT_EQ(app->session.RebuildingSeed(), seed);

    ASSERT_TRUE(app->OpenTerrainFolder(folder));
    EXPECT_EQ(app->lab.Settings().mapSize, 64);
    EXPECT_EQ(app->lab.Settings().maxHeight, 47.0f);
    // 64 * 64 floats of 4 bytes are 16384 bytes. Checked before the comparison below, which takes
    // its length from the file and must not run past the map.
    ASSERT_EQ(r32.size(), 64u * 64u * 4u);
    EXPECT_EQ(std::memcmp(r32.data(), app->session.scene.imageHeightMap->heights, r32.size()), 0);
    std::filesystem::remove_all(scratch);
}

namespace {

// Copies the heights out, so they outlive the rebuild that replaces the map. The scene must have
// an image height map.
std::vector<float> HeightsOf(const Scene& scene)
{
    const HeightMap& map = *scene.imageHeightMap;
    return std::vector<float>(map.heights, map.heights + static_cast<size_t>(map.width) * map.height);
}

// A few frames of the raise brush held at grid point (64, 64) of the 256 map.
void RaiseAHill(TerrainEditor& editor)
{
    editor.SetBrushMode(true);
    // The world is centred on the map, so grid point 64 of 256 lies at 64 - 128 = -64.
    const D3DXVECTOR3 ground(-64.0f, 0.0f, -64.0f);
    for (int frame = 0; frame < 5; ++frame)
        editor.Update(frame * 0.1, 0.1f, ground, true, false);
    // A last update with the button up, so the stroke is over before a test goes on.
    editor.Update(0.6, 0.1f, ground, false, false);
}

}  // namespace

TEST_F(TavruneScene, ANewWorldKeepsTheHandWorkWhereItLiesAndACancelGivesBackTheStackBefore)
{
    std::srand(7);
    app->ResetClient();
    const std::vector<float> base = HeightsOf(app->session.scene);
    RaiseAHill(app->editing.Editor());
    const std::vector<float> edited = HeightsOf(app->session.scene);
    // Without a real change by the brush the checks below would pass for nothing.
    ASSERT_NE(edited, base);

    // Cancelled, the stack is as it was: empty.
    SetProgressObserverForTesting([](const std::string& message, float fraction) {
        if (message == "Creating patches" && fraction > 0.0f)
            CancelBuild();
    });
    app->KeyboardClient(VK_SPACE, true, false);
    SetProgressObserverForTesting(nullptr);
    // The hand work becomes a layer only with a build that completes; after the cancel it is still
    // just edited heights, which the next line finds untouched.
    EXPECT_TRUE(app->session.layers.Empty());
    EXPECT_EQ(HeightsOf(app->session.scene), edited);

    app->KeyboardClient(VK_SPACE, true, false);
    EXPECT_EQ(Count("A new terrain would throw away unsaved edits"), 0) << "nothing is thrown away";
    ASSERT_EQ(app->session.layers.layers.size(), 1u);
    EXPECT_EQ(app->session.layers.layers[0].name, "Sculpt 1");
    EXPECT_EQ(Count("Hand work laid over the new base: Sculpt 1"), 1);
    EXPECT_TRUE(app->session.HandWorkUnsaved());
    const std::optional<std::string> hudLine = app->editing.HudLine();
    ASSERT_TRUE(hudLine.has_value());
    EXPECT_NE(hudLine->find("(unsaved edits)"), std::string::npos) << "the history is new, the stack is not saved";
    const std::vector<float> rebuilt = HeightsOf(app->session.scene);

    // The same new world without the layer, hidden as the Layers panel hides it: the base the work
    // now lies on.
    ASSERT_TRUE(app->session.EditLayers(app->device, {LayerEdit::Kind::Hide, 0}));
    // A hide that changes nothing is reported as false.
    EXPECT_FALSE(app->session.EditLayers(app->device, {LayerEdit::Kind::Hide, 0})) << "already hidden";
    const std::vector<float> newBase = HeightsOf(app->session.scene);
    ASSERT_NE(newBase, base);
    const float maxHeight = app->session.scene.imageHeightMap->maxHeight;
    for (size_t at = 0; at < base.size(); ++at) {
        // Untouched points must take the new base exactly; touched ones carry their change over,
        // kept within 0 and the maximum. For example, a point raised from 10 to 13 over a new base
        // of 28.5 would reach 31.5 and is held at a maximum of 30.
        const float expected = edited[at] == base[at] ? newBase[at]
                                                      : std::clamp(newBase[at] + (edited[at] - base[at]), 0.0f, maxHeight);
        // Rows are 256 wide, so index 16448 = 64 * 256 + 64 is named as 64,64.
        ASSERT_EQ(rebuilt[at], expected) << "grid point " << at % 256 << "," << at / 256;
    }
}

TEST_F(TavruneScene, ANewMapSizeAsksBeforeItDropsTheHandWork)
{
    std::srand(7);
    app->ResetClient();
    RaiseAHill(app->editing.Editor());
    // The map size is unchanged here, so this build turns the brush work into a layer; the new
    // size below then has a stack to drop.
    app->KeyboardClient(VK_SPACE, true, false);
    ASSERT_FALSE(app->session.layers.Empty());

    LabSettings smaller = app->lab.Settings();
    smaller.mapSize = 128;
    app->lab.AdoptLoadedSettings(smaller, app->lab.Sun());
    app->RebuildFromLab();
    EXPECT_EQ(Count("A new terrain would throw away unsaved edits: asked first"), 1);
    EXPECT_EQ(app->session.scene.mapWidth, 256) << "nothing is built unasked";
    // The smaller size is given again, so the second request asks for 128 whatever the lab held
    // after the first. Asking a second time counts as consent: the map is built and the layers go.
    app->lab.AdoptLoadedSettings(smaller, app->lab.Sun());
    app->RebuildFromLab();
    EXPECT_EQ(app->session.scene.mapWidth, 128);
    EXPECT_TRUE(app->session.layers.Empty());
    EXPECT_FALSE(app->session.HandWorkUnsaved());
}
