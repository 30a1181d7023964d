// The erosion run on plain arrays: the same bytes for any thread count and any way of splitting
// the steps, soil kept (but for what left over the edge), every height finite and in range, and
// the shapes and settings at the edges of what users can ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "erosion/ErosionFixtures.h"
#include "erosion/ErosionRun.h"
#include "threads/ThreadPool.h"

namespace {

// Runs ErosionRun on in-memory height fields and checks the ground, the flow and deposition maps
// and the soil balance that come out. A test builds a field, hands its raw pointer and an
// ErosionSettings to a run, calls Advance on a ThreadPool and then reads Ground(), Maps() and
// LeftOverEdge(). Two kinds of check carry the suite: byte comparison where two runs must agree
// exactly, and the two Expect helpers, which hold the soil balance and the height range against
// the field the run started from. The parameterised suites put extreme settings and uneven map
// shapes through those same helpers.
constexpr int kMaxErosionMapSide = 2048;

ErosionSettings Settings(int iterations, float rain = 1.0f, float capacity = 1.0f, float talus = 35.0f)
{
    ErosionSettings settings;
    settings.iterations = iterations;
    settings.rain = rain;
    settings.capacity = capacity;
    settings.talusDegrees = talus;
    return settings;
}

unsigned AllThreads()
{
    // hardware_concurrency may return 0 when the count is unknown, and 1 on a single core. The
    // floor of 2 keeps the comparison with a one-thread pool meaningful there.
    return std::max(2u, std::thread::hardware_concurrency());
}

bool SameBytes(const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes is stricter than comparing floats, since 0.0 and -0.0 differ here. The sizes
    // are compared first, so memcmp cannot read past the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Soil before = soil after + soil carried over the edge, to float rounding of the sums.
void ExpectVolumeKept(const std::vector<float>& before, const ErosionRun& run)
{
    const double start = GroundVolume(before);
    const double end = GroundVolume(run.Ground());
    EXPECT_GE(run.LeftOverEdge(), 0.0);
    // The allowance grows with the volume: a start of 5000 allows 0.05, while anything below 1
    // still allows 1e-5.
    EXPECT_NEAR(end + run.LeftOverEdge(), start, 1e-5 * std::max(1.0, start))
        << "before " << start << ", after " << end << ", over the edge " << run.LeftOverEdge();
}

// The lower bound has no slack, so no cell may sink below the lowest starting height. The upper
// bound allows for rounding: with a highest point of 200 a cell may reach 200.02. The field must
// not be empty, because both iterators are dereferenced.
void ExpectFiniteAndInRange(const std::vector<float>& before, const ErosionRun& run)
{
    const auto [low, high] = std::minmax_element(before.begin(), before.end());
    for (float h : run.Ground()) {
        ASSERT_TRUE(std::isfinite(h));
        ASSERT_GE(h, *low);
        ASSERT_LE(h, *high + 1e-4f * std::max(1.0f, *high));
    }
    for (float f : run.Maps().flow)
        ASSERT_TRUE(std::isfinite(f) && f >= 0.0f);
}

}  // namespace

TEST(ErosionRun, GivesTheSameBytesOnOneThreadAndOnAll)
{
    const std::vector<float> hills = RollingHills(97, 64, 30.0f);
    ThreadPool one(1), all(AllThreads());
    ErosionRun alone(hills.data(), 97, 64, Settings(40));
    ErosionRun shared(hills.data(), 97, 64, Settings(40));
    alone.Advance(40, one);
    shared.Advance(40, all);
    EXPECT_TRUE(SameBytes(alone.Ground(), shared.Ground()));
    EXPECT_TRUE(SameBytes(alone.Maps().flow, shared.Maps().flow));
    EXPECT_TRUE(SameBytes(alone.Maps().deposition, shared.Maps().deposition));
    // A floating-point sum depends on the order of its terms, so exact equality also demands that
    // the edge total be added up the same way for any thread count.
    EXPECT_EQ(alone.LeftOverEdge(), shared.LeftOverEdge());
}

TEST(ErosionRun, GivesTheSameBytesRunAtOnceOrAFewStepsAtATime)
{
    const std::vector<float> hills = RollingHills(64, 64, 30.0f);
    ThreadPool pool(AllThreads());
    ErosionRun atOnce(hills.data(), 64, 64, Settings(30));
    ErosionRun inParts(hills.data(), 64, 64, Settings(30));
    atOnce.Advance(30, pool);
    // Calls of 7 reach 28 after four rounds, and the fifth asks for more than the 2 steps left.
    // The count of 30 below shows that Advance stops at the planned end.
    while (!inParts.Finished())
        inParts.Advance(7, pool);
    EXPECT_EQ(inParts.StepsDone(), 30);
    EXPECT_TRUE(SameBytes(atOnce.Ground(), inParts.Ground()));
}

TEST(ErosionRun, CarvesTheGroundAndGathersTheWaterInChannels)
{
    const std::vector<float> hills = RollingHills(128, 128, 30.0f);
    ThreadPool pool(AllThreads());
    ErosionRun run(hills.data(), 128, 128, Settings(kLabErosionIterations));
    run.Advance(kLabErosionIterations, pool);
    float lowered = 0.0f;
    // Cells that gained soil give a negative difference and lose against the starting 0, so the
    // result is the deepest cut alone.
    for (std::size_t i = 0; i < hills.size(); ++i)
        lowered = std::max(lowered, hills[i] - run.Ground()[i]);
    EXPECT_GT(lowered, 0.3f) << "the deepest cut, in world units";
    const ErosionMaps maps = run.Maps();
    const float most = *std::max_element(maps.flow.begin(), maps.flow.end());
    double mean = 0.0;
    for (float f : maps.flow)
        mean += f;
    mean /= static_cast<double>(maps.flow.size());
    EXPECT_GT(most, 5.0 * mean) << "water runs in channels, not as a sheet";
    EXPECT_GT(*std::max_element(maps.deposition.begin(), maps.deposition.end()), 0.05f);
    ExpectVolumeKept(hills, run);
    ExpectFiniteAndInRange(hills, run);
}

// The name becomes the last part of the test's name, so it has to be unique in the list and made
// of letters, digits or underscores.
struct ExtremeCase {
    const char* name;
    ErosionSettings settings;
};

class ErosionExtremes : public testing::TestWithParam<ExtremeCase> {};

TEST_P(ErosionExtremes, StayFiniteBoundedAndKeepTheSoil)
{
    const std::vector<float> hills = RollingHills(48, 40, 200.0f);
    ThreadPool pool(AllThreads());
    ErosionRun run(hills.data(), 48, 40, GetParam().settings);
    run.Advance(GetParam().settings.iterations, pool);
    ASSERT_TRUE(run.Finished());
    ExpectFiniteAndInRange(hills, run);
    ExpectVolumeKept(hills, run);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ErosionExtremes,
    testing::Values(ExtremeCase{"MostRain", Settings(200, float(kMaxRain))}, ExtremeCase{"NoRain", Settings(60, 0.0f)},
                    ExtremeCase{"ZeroCapacity", Settings(100, 1.0f, 0.0f)},
                    ExtremeCase{"MostCapacity", Settings(200, float(kMaxRain), float(kMaxCapacity))},
                    ExtremeCase{"TalusZero", Settings(100, 1.0f, 1.0f, 0.0f)},
                    ExtremeCase{"TalusNinety", Settings(100, 1.0f, 1.0f, 90.0f)},
                    ExtremeCase{"EverythingAtOnce", Settings(300, float(kMaxRain), float(kMaxCapacity), 0.0f)}),
    [](const testing::TestParamInfo<ExtremeCase>& info) { return std::string(info.param.name); });

struct SizeCase {
    int width, height;
};

class ErosionSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ErosionSizes, ErodeWithoutFault)
{
    const auto [width, height] = GetParam();
    const std::vector<float> hills = RollingHills(width, height, 30.0f);
    ThreadPool pool(AllThreads());
    ErosionRun run(hills.data(), width, height, Settings(20));
    run.Advance(20, pool);
    ASSERT_EQ(run.Ground().size(), hills.size());
    ExpectFiniteAndInRange(hills, run);
    ExpectVolumeKept(hills, run);
}

// Unequal sides such as 17 x 16 and 16 x 33 expose a row stride taken from the wrong side, which a
// square map would hide.
INSTANTIATE_TEST_SUITE_P(Maps, ErosionSizes,
                         testing::Values(SizeCase{16, 16}, SizeCase{17, 16}, SizeCase{16, 33}, SizeCase{255, 129}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(ErosionRun, LeavesFlatGroundFlat)
{
    const std::vector<float> flat = FlatGround(40, 40, 12.5f);
    ThreadPool pool(AllThreads());
    // With a talus of 0 degrees the slightest height difference could set soil moving, so the
    // ground has to come back without even a rounding change.
    ErosionRun run(flat.data(), 40, 40, Settings(100, float(kMaxRain), float(kMaxCapacity), 0.0f));
    run.Advance(100, pool);
    EXPECT_TRUE(SameBytes(run.Ground(), flat));
    EXPECT_EQ(run.LeftOverEdge(), 0.0);
}

TEST(ErosionRun, LetsASingleSpikeSlideDown)
{
    const std::vector<float> spike = SingleSpike(33, 33, 30.0f);
    ThreadPool pool(AllThreads());
    ErosionRun run(spike.data(), 33, 33, Settings(50));
    run.Advance(50, pool);
    // Row 16, column 16 is where SingleSpike puts the peak on a 33 x 33 map; column 15 is its
    // neighbour, which starts at 0 and can rise only by receiving soil.
    const float peak = run.Ground()[16 * 33 + 16];
    EXPECT_LT(peak, 10.0f);
    EXPECT_GT(run.Ground()[16 * 33 + 15], 0.5f);
    ExpectFiniteAndInRange(spike, run);
    ExpectVolumeKept(spike, run);
}

TEST(ErosionRun, ErodesTheLargestMapWithoutFault)
{
    const std::vector<float> hills = RollingHills(kMaxErosionMapSide, kMaxErosionMapSide, 30.0f);
    ThreadPool pool(AllThreads());
    ErosionRun run(hills.data(), kMaxErosionMapSide, kMaxErosionMapSide, Settings(2));
    run.Advance(2, pool);
    ExpectFiniteAndInRange(hills, run);
    ExpectVolumeKept(hills, run);
}

TEST(ErosionRun, StoppedHalfWayGivesWhatARunOfThatLengthGives)
{
    const std::vector<float> hills = RollingHills(50, 40, 30.0f);
    ThreadPool pool(AllThreads());
    // This run is planned for 60 steps and the other for 25. Equal bytes after 25 mean that the
    // planned length has no influence on the steps themselves.
    ErosionRun stopped(hills.data(), 50, 40, Settings(60));
    stopped.Advance(25, pool);
    stopped.StopHere();
    ErosionRun shorter(hills.data(), 50, 40, Settings(25));
    shorter.Advance(25, pool);
    EXPECT_TRUE(stopped.Finished());
    EXPECT_EQ(stopped.Steps(), 25);
    EXPECT_TRUE(SameBytes(stopped.Ground(), shorter.Ground()));
    ExpectVolumeKept(hills, stopped);
}
