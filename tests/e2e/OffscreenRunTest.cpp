// The whole program on the offscreen device: start, a few frames, a screenshot, a clean end.
#include <gtest/gtest.h>

#include <algorithm>

#include "DemoRun.h"
#include "LogOrder.h"

namespace {

// Each channel must lie within tolerance of level on its own, so with level 0 and tolerance 8 the
// colour (8, 8, 8) passes and (0, 0, 9) does not.
bool IsGrey(const std::array<int, 3>& c, int level, int tolerance)
{
    return std::abs(c[0] - level) <= tolerance && std::abs(c[1] - level) <= tolerance &&
           std::abs(c[2] - level) <= tolerance;
}

// Every message after the machine description, which differs from machine to machine, with the
// frame-rate figures left out.
std::vector<std::string> AfterMachineDescription(const std::vector<std::string>& messages)
{
    // Without the marker line the result is empty, which makes the exact comparison in the test
    // fail instead of matching by accident.
    auto it = std::find(messages.begin(), messages.end(), "----------Done dumping specs------------");
    std::vector<std::string> rest;
    if (it == messages.end())
        return rest;
    // The first increment steps over the marker itself. rfind with position 0 is a prefix test, so
    // a frame-rate line becomes the same fixed text whatever its figures are.
    for (++it; it != messages.end(); ++it)
        rest.push_back(it->rfind("INFO: Fps: ", 0) == 0 ? "INFO: Fps: ..." : *it);
    return rest;
}

}  // namespace

TEST(OffscreenRun, StartsDrawsAndEndsCleanly)
{
    DemoRun run;
    // A non-zero exit code ends the test here, with the program's error output as the message,
    // because the checks below need a finished run.
    ASSERT_EQ(run.Tavrune("-seed:7 -quitafterframe:10 -screenshot:out.png"), 0) << run.ReadFile("stderr.txt");

    EXPECT_EQ(run.ReadFile("stderr.txt"), "") << "a run without options has nothing to report";
    const std::vector<std::string> lines = run.LogLines();
    ASSERT_FALSE(lines.empty());
    // The raw lines still carry the prefix in front of the message, so the program name and the
    // bracket are checked on them; the later checks use the bare messages.
    EXPECT_EQ(lines.front().rfind(".\\Tavrune [", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("] : Starting application..."), std::string::npos);

    const std::vector<std::string> messages = run.LogMessages();
    // The processor dump must directly follow the starting line, which the in-order check alone
    // would not demand. at() throws if the log has fewer than two messages.
    EXPECT_EQ(messages.at(1), "Dumping processor specs");
    EXPECT_TRUE(ContainsInOrder(messages, StartOfRun()));
    EXPECT_TRUE(ContainsInOrder(messages, EndOfRun()));
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
    // Nothing more and nothing less than the demo has always logged: the lab and the other
    // additions stay silent while no option of theirs is given.
    EXPECT_EQ(AfterMachineDescription(messages),
              (std::vector<std::string>{
                  "DEBUG: Camera constructor called.",
                  "INFO: Application constructor called.",
                  "INFO: Initializing DXUT...",
                  "INFO: Calling OneTimeInit()",
                  "INFO: Initializing client",
                  "INFO: Initializing Window and D3D Device...",
                  "DEBUG: OnCreateDevice",
                  "DEBUG: Begin OnD3D9ResetDevice()",
                  "DEBUG: App::OnResetDevice",
                  "DEBUG: Initializing vertex declarations...",
                  "DEBUG: Calling ResetClient()...",
                  "DEBUG: HeightMap constructer called. Size: 256,256 Max height: 30",
                  "INFO: New height map created. Height min: 0 max: 30",
                  "DEBUG: HeightMap constructer called. Size: 256,256 Max height: 30",
                  "INFO: New height map created. Height min: 0 max: 30",
                  "DEBUG: Height map combined. New height min: 0 max: 30",
                  "DEBUG:  Terrain constructor Called.",
                  "DEBUG: End OnD3D9ResetDevice()",
                  "INFO: Done intialization. Entering DXUTMainLoop()...",
                  "INFO: Shutting down application...",
                  "DEBUG: OnLostDevice()",
                  "DEBUG: Destroying vertex declarations...",
                  "DEBUG: Calling LostClient()...",
                  "DEBUG: Terrain destructor Called.",
                  "DEBUG: OnDestroyDevice()",
                  "DEBUG: Destroying vertex declarations...",
                  "DEBUG: Host application destructor called.",
                  "INFO: Fps: ...",
                  "DEBUG: Camera destructor called.",
                  "INFO: Application terminated.",
              }));

    const Image shot = run.ReadPng("out.png");
    // The pixel ranges below are fixed coordinates in an 800 x 600 picture, so another size ends
    // the test before any pixel is read.
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);

    int yellowText = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x) {
            const auto c = shot.At(x, y);
            // The low limit on blue keeps white pixels from counting as yellow; the condition adds
            // 0 or 1.
            yellowText += c[0] > 200 && c[1] > 200 && c[2] < 80;
        }
    EXPECT_GT(yellowText, 50) << "the HUD statistics text is drawn in yellow at the top left";

    // Counts what is not nearly black in columns 655 to 779 and rows 20 to 199, 125 x 180 = 22500
    // pixels. One channel above 8 is enough to count, and more than 500 such pixels, about 2
    // percent, pass.
    int panelPixels = 0;
    for (int y = 20; y < 200; ++y)
        for (int x = 655; x < 780; ++x)
            panelPixels += !IsGrey(shot.At(x, y), 0, 8);
    EXPECT_GT(panelPixels, 500) << "the HUD panel's controls stand at the right edge";
}
