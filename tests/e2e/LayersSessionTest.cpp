// Hand work over a new base in the real program under X, as a person does it: a raised stroke,
// the space bar (the stroke goes into a layer instead of being lost), the lab's Layers panel
// opened from the Brush panel, and the layer's eye clicked off, which lays the stack over the
// same base again. Quitting then asks once: the hand work in the stack was never saved.
#include <gtest/gtest.h>

#include <algorithm>

#include "XvfbSession.h"

namespace {

int CountHolding(const std::vector<std::string>& messages, const std::string& text)
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [&](const std::string& m) { return m.find(text) != std::string::npos; }));
}

TEST(LayersSession, ANewBaseKeepsTheStrokeAndTheLayersEyeTakesItOffAgain)
{
    if (!CanRunX())
        GTEST_SKIP() << "xvfb-run and xdotool are needed";
    DemoRun run;
    // At 800 x 600 the Brush panel, and the Layers panel in its place, stand at x 630, y 292:
    // the Layers button at their top right, the top layer's eye at the first row's left.
    const int exitCode = Session(run, "-seed:11 -eye:-120,50,-60 -lookat:-30,0,-10",
                                 "ready key:b drag:450,420,520,430 logs:1,Brush key:space log:Hand key:F4 sleep:1 "
                                 "click:755,300 sleep:1 click:638,323 logs:6,HeightMap sleep:1 "
                                 "key:Escape sleep:1 key:Escape");
    ASSERT_EQ(exitCode, 0) << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(CountHolding(messages, "Hand work laid over the new base: Sculpt 1"), 1);
    EXPECT_EQ(CountHolding(messages, "New height map created"), 6) << "three builds: the start, the space bar, the eye";
    EXPECT_EQ(CountHolding(messages, "Quitting would throw away unsaved edits: asked first"), 1);
}

}  // namespace
