// Brushing the terrain in the real program under X, as a person does: a sculpted stroke that
// is undone, another that stays, a painted one, then Save (Ctrl+S) and one more stroke left
// unsaved. The saved heights and blend maps must differ from an unedited export of the same
// world exactly where the kept strokes reached, with every painted texel's nine weights summing
// to 255, and the saved folder opened again (-load) must give back the very same maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "DemoRun.h"

namespace {

bool CanRunX()
{
    return std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") == 0;
}

struct Area {
    int x0, x1, z0, z1;
    bool Contains(int x, int z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};

// The areas of the strokes the log reports, in order.
std::vector<Area> StrokeAreas(const std::vector<std::string>& messages, const std::string& kind)
{
    const std::regex line("Brush stroke \\(.*\\) over " + kind + " (\\d+)\\.\\.(\\d+) x (\\d+)\\.\\.(\\d+):.*");
    std::vector<Area> areas;
    for (const std::string& message : messages) {
        std::smatch m;
        if (std::regex_search(message, m, line))
            areas.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
    }
    return areas;
}

std::string OnlyFolderIn(const std::string& parent)
{
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(parent))
        if (entry.is_directory() && entry.path().filename().string()[0] != '.')
            found = entry.path().filename().string();
    return found;
}

std::vector<float> Heights(const std::string& bytes)
{
    std::vector<float> heights(bytes.size() / sizeof(float));
    std::memcpy(heights.data(), bytes.data(), heights.size() * sizeof(float));
    return heights;
}

TEST(EditingSession, SculptUndoPaintSaveAndReopenBringBackExactlyTheEditedMaps)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    constexpr const char* kWorld = "-seed:11 -eye:-120,50,-60 -lookat:-30,0,-10";
    DemoRun run;
    ASSERT_EQ(run.Tavrune(std::string(kWorld) + " -export:ref -exporttexture:16 -quitafterframe:1"), 0);

    const std::string command =
        "env -u SDL_VIDEODRIVER xvfb-run -a -s \"-screen 0 1024x768x24 -noreset\" /bin/bash \"" + DemoRun::SourceDir() +
        "/tests/support/demo_session.sh\" \"" + DemoRun::BinaryDir() + "/tavrune\" \"" + DemoRun::BinaryDir() +
        "/tests/send_close\" \"" + kWorld + " -width:1024 -height:640 -exporttexture:16\" " +
        // Brush mode, a raise that is undone, another kept; the lab, ground 4 (its key), a painted stroke.
        "ready key:b drag:450,420,520,430 logs:1,Brush key:ctrl+z drag:620,330,720,360 logs:2,Brush "
        "key:F4 sleep:1 key:4 drag:500,380,650,400 logs:3,Brush "
        // Save into the working folder (Enter takes the folder shown), then one more stroke that
        // is not saved (right of the open lab): Escape asks once, and Escape again quits without it.
        "key:ctrl+s sleep:2 key:Return log:Exported sleep:1 drag:560,470,620,490 logs:4,Brush "
        "key:Escape sleep:1 key:Escape";
    ASSERT_EQ(run.Shell(command, 400), 0) << run.ReadFile("stderr.txt");
    EXPECT_EQ(std::atoi(run.ReadFile("exit.txt").c_str()), 0);

    const std::vector<std::string> messages = run.LogMessages();
    const std::vector<Area> sculpted = StrokeAreas(messages, "grid points");
    const std::vector<Area> painted = StrokeAreas(messages, "texels");
    ASSERT_EQ(sculpted.size(), 2u);
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "INFO: Quitting would throw away unsaved edits: asked first"), 1);

    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(run.Folder()))
        if (entry.path().filename().string().rfind("seed11-", 0) == 0)
            saved = entry.path().filename().string();
    ASSERT_FALSE(saved.empty());
    // Opened again in a new run, the saved folder's terrain exports the very same maps.
    ASSERT_EQ(run.Tavrune("-load:" + saved + " -export:reopened -exporttexture:16 -quitafterframe:1"), 0);
    const std::string reopened = "reopened/" + OnlyFolderIn(run.Folder() + "/reopened");
    const std::string unedited = "ref/" + OnlyFolderIn(run.Folder() + "/ref");
    EXPECT_EQ(run.ReadFile(reopened + "/height.r32"), run.ReadFile(saved + "/height.r32"));

    const std::vector<float> after = Heights(run.ReadFile(saved + "/height.r32"));
    const std::vector<float> before = Heights(run.ReadFile(unedited + "/height.r32"));
    ASSERT_EQ(after.size(), 256u * 256u);
    ASSERT_EQ(before.size(), after.size());
    int raised = 0;
    for (int z = 0; z < 256; ++z) {
        for (int x = 0; x < 256; ++x) {
            const size_t i = static_cast<size_t>(z) * 256 + x;
            ASSERT_TRUE(std::isfinite(after[i]) && after[i] >= 0.0f && after[i] <= 30.0f);
            if (sculpted[1].Contains(x, z)) {
                EXPECT_GE(after[i], before[i]);
                raised += after[i] > before[i];
            } else {
                // The undone stroke's ground is as it was, like everything the kept one missed.
                ASSERT_EQ(after[i], before[i]) << x << "," << z;
            }
        }
    }
    EXPECT_GT(raised, 100);

    std::array<Image, 3> mapsSaved, mapsReopened, mapsBefore;
    for (int k = 0; k < 3; ++k) {
        const std::string name = "/blend-weights-" + std::to_string(k + 1) + ".png";
        mapsSaved[static_cast<size_t>(k)] = run.ReadPng(saved + name);
        mapsReopened[static_cast<size_t>(k)] = run.ReadPng(reopened + name);
        mapsBefore[static_cast<size_t>(k)] = run.ReadPng(unedited + name);
        ASSERT_GT(mapsSaved[static_cast<size_t>(k)].width, 0);
        EXPECT_EQ(mapsReopened[static_cast<size_t>(k)].rgb, mapsSaved[static_cast<size_t>(k)].rgb) << name;
    }
    int repainted = 0;
    for (int y = 0; y < mapsSaved[0].height; ++y) {
        for (int x = 0; x < mapsSaved[0].width; ++x) {
            int total = 0;
            bool changed = false;
            for (size_t k = 0; k < 3; ++k) {
                const std::array<int, 3> a = mapsSaved[k].At(x, y), b = mapsBefore[k].At(x, y);
                total += a[0] + a[1] + a[2];
                changed = changed || a != b;
            }
            if (!painted[0].Contains(x, y)) {
                ASSERT_FALSE(changed) << x << "," << y;
            } else if (changed) {
                ++repainted;
                EXPECT_EQ(total, 255) << x << "," << y;
            }
        }
    }
    EXPECT_GT(repainted, 20);
}

}  // namespace
