// The whole program on the offscreen device: start, a few frames, a screenshot, a clean end.
#include <gtest/gtest.h>

#include "DemoRun.h"
#include "LogOrder.h"

namespace {

bool IsGrey(const std::array<int, 3>& c, int level, int tolerance)
{
    return std::abs(c[0] - level) <= tolerance && std::abs(c[1] - level) <= tolerance &&
           std::abs(c[2] - level) <= tolerance;
}

}  // namespace

TEST(OffscreenRun, StartsDrawsAndEndsCleanly)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:7 -quitafterframe:10 -screenshot:out.png"), 0) << run.ReadFile("stderr.txt");

    const std::vector<std::string> lines = run.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind(".\\Tavrune [", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("] : Starting application..."), std::string::npos);

    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(messages.at(1), "Dumping processor specs");
    EXPECT_TRUE(ContainsInOrder(messages, StartOfRun()));
    EXPECT_TRUE(ContainsInOrder(messages, EndOfRun()));
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");

    const Image shot = run.ReadPng("out.png");
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);

    int yellowText = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x) {
            const auto c = shot.At(x, y);
            yellowText += c[0] > 200 && c[1] > 200 && c[2] < 80;
        }
    EXPECT_GT(yellowText, 50) << "the HUD statistics text is drawn in yellow at the top left";

    int panelPixels = 0;
    for (int y = 20; y < 200; ++y)
        for (int x = 655; x < 780; ++x)
            panelPixels += !IsGrey(shot.At(x, y), 0, 8);
    EXPECT_GT(panelPixels, 500) << "the HUD panel's controls stand at the right edge";
}
