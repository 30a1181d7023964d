// The file browser driven by keys in the real program: Ctrl+O opens a fixture and the terrain
// is built from it, Ctrl+S saves into the folder shown, an export folder is opened whole, and
// Escape closes the browser alone while the program goes on taking keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "DemoRun.h"
#include "XvfbSession.h"

namespace fs = std::filesystem;

namespace {

bool Logged(const std::vector<std::string>& messages, const std::string& part)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

int CountLogged(const std::vector<std::string>& messages, const std::string& part)
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [&](const std::string& m) { return m.find(part) != std::string::npos; }));
}

// An SRTM tile made here: a round hill on a plain, 944 m at the corners and 1299 m at its top, where one cell is a void.
void WriteHillTile(const std::string& path)
{
    std::string bytes;
    for (int y = 0; y < 1201; ++y)
        for (int x = 0; x < 1201; ++x) {
            const double d2 = ((x - 600.0) * (x - 600.0) + (y - 600.0) * (y - 600.0)) / (300.0 * 300.0);
            const int metres = x == 600 && y == 600 ? -32768 : 900 + static_cast<int>(400.0 / (1.0 + d2));
            bytes.push_back(static_cast<char>((metres >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(metres & 0xFF));
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(FileBrowserSession, CtrlOOpensAFixtureAndEscapeClosesOnlyTheBrowser)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    WriteHillTile(run.Folder() + "/N46E007.hgt");
    // The browser lists media/ first, then the tile: Down selects it, Enter opens it.
    ASSERT_EQ(Session(run, "-seed:5",
                      "ready key:ctrl+o sleep:2 key:Down,Return builds:2 sleep:2 key:ctrl+o sleep:2 key:Escape "
                      "sleep:2 key:F12 log:Screenshot sleep:1 key:Escape"),
              0)
        << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_TRUE(Logged(messages, "File browser chose " + fs::canonical(run.Folder()).string() + "/N46E007.hgt"));
    EXPECT_TRUE(Logged(messages, "Heights: SRTM tile, 1201 x 1201, heights 944 to 1299 m, 1 voids filled; 1 unit = 11.8333 m"));
    EXPECT_EQ(CountLogged(messages, "Terrain constructor Called."), 2);
    // The browser's Escape left the program running and taking keys: F12 saved the frame and
    // only the second Escape quit.
    EXPECT_TRUE(Logged(messages, "Screenshot saved as"));
    EXPECT_EQ(CountLogged(messages, "Shutting down application..."), 1);
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
}

TEST(FileBrowserSession, CtrlSSavesAnExportFolderThatCtrlOOpensAgain)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // Save: Enter chooses the folder shown (the working folder). Open: the export folder sorts
    // after media/, Down selects it and Enter opens it whole.
    ASSERT_EQ(Session(run, "-seed:5 -exporttexture:16",
                      "ready key:ctrl+s sleep:2 key:Return log:Exported sleep:1 key:ctrl+o sleep:2 key:Down,Return "
                      "builds:2 sleep:1 key:Escape"),
              0)
        << run.ReadFile("stderr.txt");
    std::vector<std::string> exports;
    for (const auto& entry : fs::directory_iterator(run.Folder()))
        if (entry.path().filename().string().rfind("seed", 0) == 0)
            exports.push_back(entry.path().filename().string());
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_TRUE(fs::exists(fs::path(run.Folder()) / exports[0] / "height.raw"));
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_TRUE(Logged(messages, "Opening " + fs::canonical(run.Folder()).string() + "/" + exports[0]));
    EXPECT_EQ(CountLogged(messages, "Terrain constructor Called."), 2);
}
