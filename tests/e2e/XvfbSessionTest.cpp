// The real program in an X server, driven with xdotool as a person would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "DemoRun.h"
#include "XvfbSession.h"
#include "LogOrder.h"

namespace {

// From "Shutting down application..." to the end, without the figures of the frame-rate line.
std::vector<std::string> ShutdownTail(const std::vector<std::string>& messages)
{
    auto start = std::find(messages.begin(), messages.end(), "INFO: Shutting down application...");
    std::vector<std::string> tail;
    for (auto it = start; it != messages.end(); ++it)
        tail.push_back(it->rfind("INFO: Fps: ", 0) == 0 ? "INFO: Fps: ..." : *it);
    return tail;
}

int Count(const std::vector<std::string>& messages, const std::string& wanted)
{
    return static_cast<int>(std::count(messages.begin(), messages.end(), wanted));
}

int CountPixels(const Image& image, int x0, int y0, int x1, int y1, bool (*match)(const std::array<int, 3>&))
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += match(image.At(x, y)) ? 1 : 0;
    return count;
}

bool Yellow(const std::array<int, 3>& c) { return c[0] > 200 && c[1] > 200 && c[2] < 80; }
bool White(const std::array<int, 3>& c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; }
bool NotBlack(const std::array<int, 3>& c) { return c[0] + c[1] + c[2] > 30; }
bool Grey(const std::array<int, 3>& c) { return c[0] == c[1] && c[1] == c[2]; }
bool Red(const std::array<int, 3>& c) { return c[0] > 80 && c[1] < c[0] / 3 && c[2] < c[0] / 3; }
bool Blue(const std::array<int, 3>& c) { return c[2] > 80 && c[0] < c[2] / 3 && c[1] < c[2] / 3; }

}  // namespace

TEST(XvfbSession, EscapeEndsLikeTheCloseBox)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    // Both sessions run in the test's one folder, so each log is read before the next run.
    DemoRun run;
    ASSERT_EQ(Session(run, "-seed:3", "ready key:Escape"), 0) << run.ReadFile("stderr.txt");
    const std::vector<std::string> escapeTail = ShutdownTail(run.LogMessages());
    ASSERT_EQ(Session(run, "-seed:3", "ready close"), 0) << run.ReadFile("stderr.txt");

    EXPECT_TRUE(ContainsInOrder(escapeTail, EndOfRun()));
    EXPECT_EQ(escapeTail, ShutdownTail(run.LogMessages()));
}

TEST(XvfbSession, SpaceBarShowPatchesAndThumbnails)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // "Show patches" is control 7 at (25, 168) in the panel at (800 - 170, 20): its box is near (665, 199).
    ASSERT_EQ(Session(run, "-seed:5 -screenshot:shot.png", "ready key:space builds:2 sleep:3 click:668,199 sleep:3 key:Escape"), 0)
        << run.ReadFile("stderr.txt");

    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_TRUE(ContainsInOrder(messages, StartOfRun()));
    EXPECT_TRUE(ContainsInOrder(messages, EndOfRun()));
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
    EXPECT_EQ(Count(messages, "DEBUG:  Terrain constructor Called."), 2);

    std::vector<std::string> combined;
    for (const std::string& message : messages)
        if (message.rfind("DEBUG: Height map combined.", 0) == 0)
            combined.push_back(message);
    ASSERT_EQ(combined.size(), 2u);
    EXPECT_NE(combined[0], combined[1]) << "the second build uses another seed";

    const Image shot = run.ReadPng("shot.png");
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_GT(CountPixels(shot, 0, 100, 800, 480, NotBlack), 100000) << "the terrain fills the view";
    EXPECT_GT(CountPixels(shot, 0, 100, 630, 480, Red), 2000) << "show patches: red patches";
    EXPECT_GT(CountPixels(shot, 0, 100, 630, 480, Blue), 2000) << "show patches: blue patches";
    EXPECT_GT(CountPixels(shot, 0, 0, 400, 100, Yellow), 50) << "HUD text";

    // Thumbnails: 0.35 x 256 = 89.6 pixels wide, from y = 510.4 to the bottom, labels above.
    EXPECT_EQ(CountPixels(shot, 2, 514, 88, 598, Grey), 86 * 84) << "the height map is grey";
    EXPECT_GT(CountPixels(shot, 6 * 90 + 2, 514, 6 * 90 + 87, 598, White), 3000) << "the light map is mostly lit";
    EXPECT_GT(CountPixels(shot, 0, 496, 800, 510, White), 100) << "white labels above the row";
}

struct HeldOrQueuedSpace {
    const char* steps;
    const char* what;
    friend void PrintTo(const HeldOrQueuedSpace& c, std::ostream* out) { *out << c.what; }
};

class SpaceBarPresses : public ::testing::TestWithParam<HeldOrQueuedSpace> {};

// A held space bar repeats about 25 times a second, and presses made during a build wait in the
// queue until it ends: either way the user asked for one new terrain.
TEST_P(SpaceBarPresses, StartOneRebuild)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    ASSERT_EQ(Session(run, "-seed:4", std::string("ready ") + GetParam().steps + " builds:2 sleep:3 key:Escape"), 0)
        << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
    EXPECT_EQ(Count(messages, "DEBUG:  Terrain constructor Called."), 2) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceBarPresses,
                         ::testing::Values(HeldOrQueuedSpace{"keydown:space sleep:1.5 keyup:space", "held-for-1.5-s"},
                                           HeldOrQueuedSpace{"key:space,space,space", "pressed-three-times-in-0.2-s"}));

TEST(XvfbSession, F1HidesTheHudAndTheThumbnails)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    ASSERT_EQ(Session(run, "-seed:5 -screenshot:shot.png", "ready key:F1 sleep:2 key:Escape"), 0)
        << run.ReadFile("stderr.txt");
    EXPECT_EQ(run.LogMessages().back(), "INFO: Application terminated.");

    const Image shot = run.ReadPng("shot.png");
    ASSERT_EQ(shot.width, 800);
    EXPECT_EQ(CountPixels(shot, 0, 0, 400, 100, Yellow), 0) << "no HUD text";
    EXPECT_LT(CountPixels(shot, 0, 496, 800, 510, White), 20) << "no labels";
    EXPECT_LT(CountPixels(shot, 2, 514, 88, 598, Grey), 86 * 84 / 2) << "no height-map thumbnail";
    EXPECT_GT(CountPixels(shot, 0, 100, 800, 480, NotBlack), 100000) << "the terrain is still drawn";
}

bool Saturated(const std::array<int, 3>& c)
{
    const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
    return high > 120 && low < 40;
}

bool Light(const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; }

bool PanelDark(const std::array<int, 3>& c) { return c[0] == 0x10 && c[1] == 0x14 && c[2] == 0x1A; }

// One session for two things a user sees: at map size 512 (blend maps of 256 beside maps of
// 512) the thumbnails stand where and as large as at 256, and H held lists the controls in the
// middle of the window, clear of the row.
TEST(XvfbSession, At512TheThumbnailsKeepTheirSizeAndAHeldHListsTheControls)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // Frames at 512 can take seconds under the sanitizers: H goes down once the first frames are
    // drawn and stays down for several more, so that the last frame shows the list.
    ASSERT_EQ(Session(run, "-seed:5 -mapsize:512 -screenshot:shot.png", "ready sleep:3 keydown:h sleep:5 key:Escape"), 0)
        << run.ReadFile("stderr.txt");
    const Image shot = run.ReadPng("shot.png");
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);

    // Slots of 89.6 pixels from y = 510.4, as at 256 (see SpaceBarShowPatchesAndThumbnails).
    EXPECT_EQ(CountPixels(shot, 2, 514, 88, 598, Grey), 86 * 84) << "the height map";
    EXPECT_GT(CountPixels(shot, 7 * 90 + 2, 514, 7 * 90 + 85, 548, Saturated), 1500)
        << "the calculated blend map, 256 x 256, reaches the row's top edge";
    EXPECT_GT(CountPixels(shot, 6 * 90 + 2, 514, 6 * 90 + 87, 598, White), 5000) << "the light map fills its slot";
    EXPECT_GT(CountPixels(shot, 0, 496, 800, 510, White), 100) << "white labels above the row";

    EXPECT_GT(CountPixels(shot, 240, 160, 560, 440, PanelDark), 40000) << "the controls' panel";
    EXPECT_GT(CountPixels(shot, 240, 160, 560, 440, Light), 500) << "and its text";
}

TEST(XvfbSession, F4OpensTheLabAndDraggingTheSunRecastsTheLightMap)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    // A low sun, so that the light map has long shadows to move. Both sessions run in the test's
    // one folder and keep their pictures apart.
    DemoRun run;
    ASSERT_EQ(Session(run, "-seed:5 -sun:225,15 -screenshot:still.png", "ready key:F4 sleep:2 key:Escape"), 0)
        << run.ReadFile("stderr.txt");
    // The lab stands at (10, 132); the sun azimuth slider is its seventh row, 18 pixels apart
    // from y = 22, and its track runs from x = 135 to 285 (225 degrees near x = 237).
    ASSERT_EQ(Session(run, "-seed:5 -sun:225,15 -screenshot:dragged.png",
                      "ready key:F4 sleep:2 drag:237,271,175,271 sleep:3 key:Escape"),
              0)
        << run.ReadFile("stderr.txt");

    const Image before = run.ReadPng("still.png");
    const Image after = run.ReadPng("dragged.png");
    ASSERT_EQ(before.width, 800);
    ASSERT_EQ(after.width, 800);
    const auto differing = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += before.At(x, y) != after.At(x, y);
        return count;
    };
    EXPECT_GT(CountPixels(before, 20, 160, 440, 420, NotBlack), 50000) << "the lab's panel is open";
    EXPECT_GT(differing(6 * 90 + 2, 514, 6 * 90 + 87, 598), 500) << "the light-map thumbnail shows other shadows";
    EXPECT_EQ(differing(2, 514, 3 * 90 - 2, 598), 0) << "the height maps stay as they were";
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(Count(messages, "DEBUG:  Terrain constructor Called."), 1) << "the sun moves without a rebuild";
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
}

TEST(XvfbSession, F5ExportsAndItsCommandLineRebuildsTheSameTerrain)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // After the space bar the scene no longer comes from -seed:5 itself.
    ASSERT_EQ(Session(run, "-seed:5 -exporttexture:16", "ready key:space builds:2 key:F5 log:Exported key:F12 log:Screenshot key:Escape"), 0)
        << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    const auto exported = std::find_if(messages.begin(), messages.end(),
                                       [](const std::string& m) { return m.rfind("INFO: Exported to export/seed", 0) == 0; });
    ASSERT_NE(exported, messages.end());
    const std::string folder = exported->substr(std::string("INFO: Exported to ").size());

    // F12: the frame as shown, never the white progress screen of the rebuild.
    const auto saved = std::find_if(messages.begin(), messages.end(), [](const std::string& m) {
        return m.rfind("INFO: Screenshot saved as tavrune-", 0) == 0;
    });
    ASSERT_NE(saved, messages.end());
    const Image shot = run.ReadPng(saved->substr(std::string("INFO: Screenshot saved as ").size()));
    ASSERT_EQ(shot.width, 800);
    EXPECT_GT(CountPixels(shot, 0, 500, 720, 600, NotBlack), 20000) << "the thumbnails are there";
    EXPECT_LT(CountPixels(shot, 0, 0, 800, 600, White), 800 * 600 / 4);

    const std::string json = run.ReadFile(folder + "/terrain.json");
    const std::string key = "\"commandLine\": \"";
    const auto start = json.find(key);
    ASSERT_NE(start, std::string::npos) << json;
    const std::string commandLine = json.substr(start + key.size(), json.find('"', start + key.size()) - start - key.size());
    ASSERT_EQ(commandLine.rfind("-seed:", 0), 0u) << commandLine;
    ASSERT_EQ(run.Tavrune(commandLine + " -exporttexture:16 -export:again -quitafterframe:1"), 0);
    const std::vector<std::string> again = run.LogMessages();
    const auto rebuilt = std::find_if(again.begin(), again.end(),
                                      [](const std::string& m) { return m.rfind("INFO: Exported to again/", 0) == 0; });
    ASSERT_NE(rebuilt, again.end());
    const std::string rebuiltFolder = rebuilt->substr(std::string("INFO: Exported to ").size());
    for (const char* file : {"height.r32", "lightmap.png", "calculated-blend-map.png"})
        EXPECT_EQ(run.ReadFile(rebuiltFolder + "/" + file), run.ReadFile(folder + "/" + file)) << file;
}

TEST(XvfbSession, FramesGoOnWhileF5ExportsAndASecondF5IsRefused)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // The default texture size: the export takes seconds, long enough to see the window drawn.
    ASSERT_EQ(Session(run, "-seed:5", "ready key:F5,F5,F12 log:Exported key:Escape"), 0) << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    const auto at = [&messages](const std::string& start) {
        return std::find_if(messages.begin(), messages.end(),
                            [&start](const std::string& m) { return m.rfind(start, 0) == 0; });
    };
    const auto refused = at("*****ERROR***** Export refused: an export is already running");
    const auto screenshot = at("INFO: Screenshot saved as ");
    const auto exported = at("INFO: Exported to export/seed5-");
    ASSERT_NE(exported, messages.end());
    ASSERT_NE(refused, messages.end());
    ASSERT_NE(screenshot, messages.end());
    EXPECT_LT(screenshot, exported) << "a frame was drawn and saved while the export ran";
    EXPECT_LT(refused, exported);
}

TEST(XvfbSession, EscapeDuringABuildCancelsItAndKeepsTheTerrain)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // A 2048 map builds for seconds; the Escape lands in its progress frames a second after its
    // terrain began.
    ASSERT_EQ(Session(run, "-seed:5 -mapsize:2048 -patches:40 -exporttexture:16",
                      "ready key:F5 log:Exported key:space builds:2 key:Escape log:Build sleep:1 key:F5 "
                      "logs:2,Exported key:Escape"),
              0)
        << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(Count(messages, "INFO: Build cancelled; the terrain before it is kept"), 1);
    EXPECT_EQ(messages.back(), "INFO: Application terminated.") << "the first Escape did not close the window";
    std::vector<std::string> folders;
    for (const std::string& m : messages)
        if (m.rfind("INFO: Exported to ", 0) == 0)
            folders.push_back(m.substr(std::string("INFO: Exported to ").size()));
    ASSERT_EQ(folders.size(), 2u) << "an export before the cancelled build and after it";
    for (const char* file : {"height.r32", "lightmap.png"})
        EXPECT_TRUE(run.ReadFile(folders[1] + "/" + file) == run.ReadFile(folders[0] + "/" + file)) << file;
}

TEST(XvfbSession, ResizingTheWindowKeepsTheTerrain)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    ASSERT_EQ(Session(run, "-seed:5 -exporttexture:16",
                      "ready key:F5 log:Exported resize:640,480 builds:2 key:F5 sleep:3 key:Escape"),
              0)
        << run.ReadFile("stderr.txt");
    std::vector<std::string> folders;
    for (const std::string& m : run.LogMessages())
        if (m.rfind("INFO: Exported to ", 0) == 0)
            folders.push_back(m.substr(std::string("INFO: Exported to ").size()));
    ASSERT_EQ(folders.size(), 2u) << "an export before and after the resize";
    EXPECT_NE(folders[0], folders[1]);
    for (const char* file : {"height.r32", "lightmap.png", "calculated-blend-map.png"})
        EXPECT_TRUE(run.ReadFile(folders[1] + "/" + file) == run.ReadFile(folders[0] + "/" + file)) << file;
}

TEST(XvfbSession, HoldingWFliesOverTheHillsInsteadOfIntoThem)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    // From the start view W flies down and forward; within two seconds the camera without the
    // clearance is inside a hill, from where nothing of the terrain is drawn. Both sessions run
    // in the test's one folder and keep their pictures apart.
    DemoRun run;
    const std::string flight = "ready keydown:w sleep:2.5 keyup:w sleep:1 key:Escape";
    ASSERT_EQ(Session(run, "-seed:7 -screenshot:clear.png", flight), 0) << run.ReadFile("stderr.txt");
    ASSERT_EQ(Session(run, "-seed:7 -clearance:0 -screenshot:inside.png", flight), 0) << run.ReadFile("stderr.txt");

    // Below the panel and above the thumbnails.
    const auto terrainPixels = [&run](const std::string& file) {
        const Image shot = run.ReadPng(file);
        EXPECT_EQ(shot.width, 800) << file;
        return CountPixels(shot, 0, 250, 620, 480, NotBlack);
    };
    // Where the flight ends depends on how the frames fell on a busy machine, and with it how
    // much sky shows over the hills; the ground still fills most of the view.
    const int clear = terrainPixels("clear.png");
    EXPECT_GT(clear, 620 * 230 / 2) << "the terrain fills the view";
    EXPECT_LT(terrainPixels("inside.png"), clear / 2) << "switched off, the camera flies into the hill as before";
}

TEST(XvfbSession, TheCloseBoxDuringALongRebuildSkipsTheRestAndEndsCleanly)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // The space bar starts a 2048 x 2048 rebuild; the close box is clicked a second after its
    // terrain began, while it builds the patches or the light map.
    ASSERT_EQ(Session(run, "-seed:3 -mapsize:2048", "ready key:space builds:2 close"), 0)
        << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(Count(messages, "INFO: Quit requested: the rest of the terrain build is skipped"), 1);
    EXPECT_EQ(Count(messages, "DEBUG:  Terrain constructor Called."), 2);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
}
