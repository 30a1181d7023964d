// The sculpting brushes on small grids: each brush's effect (a table), their edges, reach past
// the map, limits of the heights, and the same stroke at different frame rates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BrushTestSupport.h"
#include "editor/StrokePath.h"

using namespace brush_test;

namespace {

// Applies dabs to small grids whose heights are simple enough to work out the result by hand, then
// compares single points, the returned rectangle and often the whole grid. A dab writes through
// the field into its grid, so successive dabs in a test build on each other. The later tests feed
// the brushes from a StrokePath, which turns cursor movement and frame time into dabs, and check
// that path by itself at the end. The odd side length gives the grid a true middle point at 16.
constexpr int kSide = 33;
constexpr int kCentre = 16;

// A gentle ramp (x / 4) with a spike of 25 at the centre.
float RampWithSpike(int x, int z)
{
    return x == kCentre && z == kCentre ? 25.0f : static_cast<float>(x) * 0.25f;
}

struct BrushCase {
    const char* name;
    BrushMode mode;
    bool invert;
    // Expected change at the centre (-1 lower, +1 higher) and at a ramp point inside the
    // brush left of the flatten height (x = 12 gives 3, below 10).
    int centreSign;
    int lowSideSign;
};

// Smoothing leaves the ramp as it is, since at x = 12 the neighbours 2.75 and 3.25 average to the
// 3 already there, and the spike is too far off to count. Flattening to 10 brings the spike of 25
// down and lifts the 3.
const BrushCase kCases[] = {
    {"raise", BrushMode::Raise, false, +1, +1},
    {"lower", BrushMode::Raise, true, -1, -1},
    {"smooth", BrushMode::Smooth, false, -1, 0},
    {"flatten", BrushMode::Flatten, false, -1, +1},
};

class EachBrush : public ::testing::TestWithParam<BrushCase> {};

TEST_P(EachBrush, ChangesInsideItsRadiusOnlyAndInItsDirection)
{
    const BrushCase& c = GetParam();
    Grid grid(kSide, kSide, RampWithSpike);
    const Grid before = grid;
    BrushSettings settings;
    settings.mode = c.mode;
    settings.radius = 6.0f;
    settings.strength = 1.0f;
    settings.falloff = 0.5f;
    BrushDab dab = DabAt(kCentre, kCentre, 0.1f);
    dab.invert = c.invert;
    dab.flattenTo = 10.0f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    const GridRect changed = ApplyHeightDab(field, settings, dab, scratch);

    // 16 - 6 to 16 + 6, both ends included. The rectangle bounds the brush and is no list of
    // changed points: its rim and corners stay as they were.
    EXPECT_EQ(changed, (GridRect{10, 10, 22, 22})) << c.name;
    // The small dead band lets rounding noise on the smoothed ramp count as no change.
    const auto sign = [](float d) { return d > 1e-6f ? 1 : (d < -1e-6f ? -1 : 0); };
    EXPECT_EQ(sign(grid.At(kCentre, kCentre) - before.heights[kCentre * kSide + kCentre]), c.centreSign) << c.name;
    EXPECT_EQ(sign(grid.At(12, kCentre) - before.heights[kCentre * kSide + 12]), c.lowSideSign) << c.name;
    for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x) {
            const float d = std::hypot(static_cast<float>(x - kCentre), static_cast<float>(z - kCentre));
            // Points exactly on the rim, such as (22, 16), count as outside and are compared
            // exactly, so even a tiny weight there would fail.
            if (d >= settings.radius) {
                EXPECT_EQ(grid.At(x, z), before.heights[static_cast<size_t>(z) * kSide + x]) << c.name << " at " << x << "," << z;
            }
            EXPECT_TRUE(std::isfinite(grid.At(x, z)));
        }
    }
}

// The row's name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, and no name twice. A new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(Table, EachBrush, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeightBrush, RaiseAddsStrengthTimesTimeAtTheCoreAndEasesToTheEdge)
{
    Grid grid(kSide, kSide, [](int, int) { return 5.0f; });
    BrushSettings settings;
    settings.radius = 8.0f;
    settings.strength = 0.5f;
    settings.falloff = 0.5f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    ApplyHeightDab(field, settings, DabAt(kCentre, kCentre, 0.2f), scratch);
    // Half strength for a fifth of a second: a tenth of kRaiseUnitsPerSecond.
    const float full = 0.5f * kRaiseUnitsPerSecond * 0.2f;
    EXPECT_FLOAT_EQ(grid.At(kCentre, kCentre), 5.0f + full);
    // A falloff of 0.5 leaves the inner half of the radius at full weight, here up to 4 points
    // out. From there the weight eases to 0 at 8, so 6 points out is the middle of the slope and
    // gets half.
    EXPECT_FLOAT_EQ(grid.At(kCentre + 4, kCentre), 5.0f + full);                   // the core's edge
    EXPECT_NEAR(grid.At(kCentre + 6, kCentre), 5.0f + full * 0.5f, 1e-5f);          // half way out
    EXPECT_FLOAT_EQ(grid.At(kCentre + 8, kCentre), 5.0f);                            // the rim
}

TEST(HeightBrush, HeightsStayWithinTheMapsLimits)
{
    Grid grid(kSide, kSide, [](int x, int) { return x < kCentre ? 0.5f : 29.5f; });
    BrushSettings settings;
    settings.radius = 40.0f;
    settings.strength = 1.0f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    // The grid is not reset between the passes: the first takes everything to 30, and the second
    // has to bring all of that down to 0. Ten seconds in one dab overshoot by far, so the results
    // are exactly the limits.
    for (bool invert : {false, true}) {
        BrushDab dab = DabAt(kCentre, kCentre, 10.0f);
        dab.invert = invert;
        ApplyHeightDab(field, settings, dab, scratch);
        for (float h : grid.heights)
            EXPECT_EQ(h, invert ? 0.0f : 30.0f);
    }
}

TEST(HeightBrush, FlattenOnACliffEdgeMovesTowardsTheStartHeightWithoutOvershoot)
{
    // A cliff: 2 west of the centre column, 20 from it on; the stroke starts on top.
    Grid grid(kSide, kSide, [](int x, int) { return x < kCentre ? 2.0f : 20.0f; });
    BrushSettings settings;
    settings.mode = BrushMode::Flatten;
    settings.radius = 6.0f;
    settings.strength = 1.0f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    BrushDab dab = DabAt(kCentre, kCentre, 0.05f);
    dab.flattenTo = 20.0f;
    // Watches the point just below the cliff, which has the furthest to climb, from 2 to 20.
    float previous = grid.At(kCentre - 1, kCentre);
    for (int step = 0; step < 200; ++step) {
        ApplyHeightDab(field, settings, dab, scratch);
        const float now = grid.At(kCentre - 1, kCentre);
        // Equality is allowed because the steps shrink near the goal and may end up too small to
        // change a float.
        EXPECT_GE(now, previous);
        EXPECT_LE(now, 20.0f);
        previous = now;
    }
    EXPECT_NEAR(grid.At(kCentre - 1, kCentre), 20.0f, 0.01f);
    for (int z = 0; z < kSide; ++z)
        for (int x = kCentre; x < kSide; ++x)
            EXPECT_EQ(grid.At(x, z), 20.0f);  // the top is where the stroke began: untouched
}

TEST(HeightBrush, SmoothOnASingleSpikeSpreadsItAndNeverRingsAboveIt)
{
    Grid grid(kSide, kSide, [](int x, int z) { return x == kCentre && z == kCentre ? 30.0f : 0.0f; });
    BrushSettings settings;
    settings.mode = BrushMode::Smooth;
    settings.radius = 5.0f;
    settings.strength = 1.0f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    float spike = 30.0f;
    for (int step = 0; step < 20; ++step) {
        ApplyHeightDab(field, settings, DabAt(kCentre, kCentre, 0.1f), scratch);
        // Has to fall at every step, so `spike` is also the highest value any other point may
        // reach in that round.
        EXPECT_LT(grid.At(kCentre, kCentre), spike);
        spike = grid.At(kCentre, kCentre);
        for (float h : grid.heights) {
            EXPECT_GE(h, 0.0f);
            EXPECT_LE(h, spike + 1e-4f);
        }
    }
    EXPECT_GT(grid.At(kCentre + 1, kCentre), 0.0f);
    // A pass that read neighbours it had already smoothed would drag the spread to one side. Both
    // axes are checked, since such a lean could follow the rows or the columns.
    EXPECT_NEAR(grid.At(kCentre + 1, kCentre), grid.At(kCentre - 1, kCentre), 1e-5f);  // symmetric
    EXPECT_NEAR(grid.At(kCentre, kCentre + 1), grid.At(kCentre, kCentre - 1), 1e-5f);
}

TEST(HeightBrush, RoughenAtFullStrengthStaysFiniteWithinLimitsAndFollowsTheBrushScale)
{
    Grid grid(65, 65, [](int, int) { return 15.0f; });
    BrushSettings settings;
    settings.mode = BrushMode::Roughen;
    settings.radius = 40.0f;  // over nearly the whole map
    settings.strength = 1.0f;
    settings.falloff = 0.0f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    BrushDab dab = DabAt(32, 32, 0.25f);
    dab.seed = 7;
    // 400 dabs of a quarter second are 100 seconds of the brush held in one place, so whatever the
    // noise adds can pile up against both limits.
    for (int step = 0; step < 400; ++step)
        ApplyHeightDab(field, settings, dab, scratch);
    int low = 0, high = 0;
    for (float h : grid.heights) {
        ASSERT_TRUE(std::isfinite(h));
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 30.0f);
        // Each comparison adds 0 or 1. Both counts must end above zero, as noise that only raised
        // or only lowered the ground would shift it, not roughen it.
        low += h < 15.0f;
        high += h > 15.0f;
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);

    // A small brush's noise changes over a few grid points; a large one's hardly between neighbours.
    const auto roughness = [](float scale) {
        // The mean step between neighbouring points along the row z = 3. Small scales give large
        // steps, as the noise turns over within a few points.
        float sum = 0.0f;
        for (int x = 0; x < 64; ++x)
            sum += std::fabs(RoughenNoise(static_cast<float>(x + 1), 3.0f, scale, 1) - RoughenNoise(static_cast<float>(x), 3.0f, scale, 1));
        return sum / 64.0f;
    };
    EXPECT_GT(roughness(2.0f), 4.0f * roughness(50.0f));
}

TEST(HeightBrush, ReachOverTheEdgeLargerThanTheMapAndOffTheMap)
{
    Grid grid(kSide, kSide, [](int, int) { return 5.0f; });
    BrushSettings settings;
    settings.radius = 6.0f;
    settings.strength = 1.0f;
    std::vector<float> scratch;
    HeightField field = grid.Field();
    // Over the corner: only the corner's points.
    EXPECT_EQ(ApplyHeightDab(field, settings, DabAt(-2.0f, -2.0f, 0.1f), scratch), (GridRect{0, 0, 4, 4}));
    // The corner lies about 2.8 points from the brush's centre at (-2, -2), well inside the radius
    // of 6.
    EXPECT_GT(grid.At(0, 0), 5.0f);
    // Larger than the map (clamped to the largest radius): the whole map, no point skipped.
    settings.radius = 1e9f;
    EXPECT_EQ(ApplyHeightDab(field, settings, DabAt(kCentre, kCentre, 0.1f), scratch), (GridRect{0, 0, kSide - 1, kSide - 1}));
    // The corners are some 22.6 points from the centre, and all but the one raised above were
    // still at 5, so the dab must have reached them.
    for (float h : grid.heights)
        EXPECT_GT(h, 5.0f);
    // Off the map, far off, and nowhere: nothing.
    settings.radius = 6.0f;
    const Grid before = grid;
    // At -50 the brush ends at -44 and plainly misses. The others have no place on the grid at
    // all: converting NaN, infinity or 1e30 to int is undefined in C++, so they must be turned
    // away before any such conversion.
    for (float x : {-50.0f, 1e30f, -1e30f, std::nanf(""), INFINITY})
        EXPECT_TRUE(ApplyHeightDab(field, settings, DabAt(x, kCentre, 0.1f), scratch).Empty()) << x;
    EXPECT_EQ(grid.heights, before.heights);
}

TEST(HeightBrush, AStrokeLeavesTheSameAtAnyFrameRate)
{
    for (BrushMode mode : {BrushMode::Raise, BrushMode::Smooth, BrushMode::Flatten}) {
        // One second of stroke from x = 10 to 50, cut into `frames` equal parts: 4 points a frame
        // at 10 frames, a third of a point at 120.
        const auto stroke = [mode](int frames) {
            Grid grid(65, 65, [](int x, int z) { return 10.0f + static_cast<float>((x * 7 + z * 3) % 5); });
            BrushSettings settings;
            settings.mode = mode;
            settings.radius = 6.0f;
            settings.strength = 0.5f;
            HeightField field = grid.Field();
            std::vector<float> scratch;
            StrokePath path;
            BrushDab fixed;
            // Lies inside the ground's range of 10 to 14, so flattening has points both to raise
            // and to lower.
            fixed.flattenTo = 12.0f;
            path.Begin(10.0f, 32.0f, fixed);
            for (int f = 1; f <= frames; ++f) {
                const float x = 10.0f + 40.0f * static_cast<float>(f) / static_cast<float>(frames);
                // A step may give several dabs or just one, depending on how far the cursor went.
                // Their times add up to the frame's, which keeps the total effect the same however
                // the second is divided.
                for (const BrushDab& dab : path.Step(x, 32.0f, 1.0f / static_cast<float>(frames), settings.radius))
                    ApplyHeightDab(field, settings, dab, scratch);
            }
            return grid.heights;
        };
        const std::vector<float> slow = stroke(10), fast = stroke(120);
        double difference = 0.0, change = 0.0;
        const std::vector<float> start = Grid(65, 65, [](int x, int z) { return 10.0f + static_cast<float>((x * 7 + z * 3) % 5); }).heights;
        for (size_t i = 0; i < slow.size(); ++i) {
            difference += std::fabs(slow[i] - fast[i]);
            change += std::fabs(fast[i] - start[i]);
        }
        // Makes sure the stroke did something, so that the 5 percent allowed below is a share of a
        // real change.
        EXPECT_GT(change, 1.0) << BrushModeName(mode);
        EXPECT_LT(difference, 0.05 * change) << BrushModeName(mode);
    }
}

TEST(StrokePath, LaysDabsAQuarterRadiusApartSharingTheFramesTime)
{
    StrokePath path;
    path.Begin(0.0f, 0.0f, BrushDab());
    const std::vector<BrushDab> dabs = path.Step(10.0f, 0.0f, 0.1f, 8.0f);
    // A quarter of radius 8 is 2 points, so 10 points of travel give dabs at 2, 4, 6, 8 and 10.
    // The starting point gets none.
    ASSERT_EQ(dabs.size(), 5u);
    float seconds = 0.0f;
    for (size_t k = 0; k < dabs.size(); ++k) {
        EXPECT_FLOAT_EQ(dabs[k].x, 2.0f * static_cast<float>(k + 1));
        seconds += dabs[k].seconds;
    }
    EXPECT_FLOAT_EQ(seconds, 0.1f);
    // A stall counts as the longest step; a cursor lost to NaN lays nothing.
    const std::vector<BrushDab> still = path.Step(10.0f, 0.0f, 5.0f, 8.0f);
    // The cursor has not moved from (10, 0), yet one dab is laid, so a brush held still keeps
    // working.
    ASSERT_EQ(still.size(), 1u);
    EXPECT_FLOAT_EQ(still[0].seconds, StrokePath::kLongestStepSeconds);
    EXPECT_TRUE(path.Step(std::nanf(""), 0.0f, 0.1f, 8.0f).empty());
}

}  // namespace
