// The rules: a table of what the ground is like to the ground it wears, and the sums a blend map
// must keep.
#include <gtest/gtest.h>

#include "grounds/GroundPainting.h"
#include "grounds/GroundRules.h"

namespace {

// Indexed by Ground value, so the order must follow the enum. With a ground added and no name
// given, the last entry would be null and could not be streamed into a failure message.
const char* const kNames[kGroundCount] = {"sand", "grass", "dry grass", "moss", "dirt", "gravel", "rock", "cliff", "snow"};

struct RuleCase {
    const char* what;
    GroundSite site;
    Ground expected;
};

// Arguments go by position and are all floats, so a swapped pair compiles without complaint. Flow
// and deposition default to zero, which leaves a row of the table to height, slope and sun alone.
GroundSite Site(float height, float maxHeight, float slope, float sunward, float flow = 0.0f, float deposition = 0.0f)
{
    GroundSite site;
    site.height = height;
    site.maxHeight = maxHeight;
    site.slope = slope;
    site.sunward = sunward;
    site.flow = flow;
    site.deposition = deposition;
    return site;
}

// The weights as the shader uses them: shares of their sum.
GroundWeights Shares(const GroundWeights& weights)
{
    float total = 0.0f;
    for (float w : weights)
        total += w;
    GroundWeights shares{};
    // Weights that sum to zero give shares of zero; dividing would give NaN, and a comparison with
    // NaN fails whatever the tolerance.
    for (int k = 0; k < kGroundCount; ++k)
        shares[k] = total > 0.0f ? weights[k] / total : 0.0f;
    return shares;
}

}  // namespace

class GroundRuleTable : public testing::TestWithParam<RuleCase> {};

// Takes each site through WeighGrounds and then StrongestGround, so a row fixes only which ground
// wins and not by how much. Weights can be retuned freely as long as every winner stays.
TEST_P(GroundRuleTable, GivesTheExpectedGround)
{
    const RuleCase& c = GetParam();
    const Ground strongest = StrongestGround(WeighGrounds(c.site));
    EXPECT_EQ(strongest, c.expected) << c.what << ": got " << kNames[strongest] << ", expected " << kNames[c.expected];
}

// Several rows differ from another in little but one input, to show what decides. Height 22 is
// snow under a ceiling of 30 (0.73 of it) but grass under 120 (0.18), and 150 of 200 (0.75) is
// snow again, so height counts relative to the ceiling. The cases are named by index because gtest
// names cannot hold the spaces in the descriptions; a row put in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroundRuleTable,
    testing::Values(RuleCase{"gentle middle ground", Site(7.0f, 30.0f, 0.05f, 0.5f), kGrass},
                    RuleCase{"a steep slope", Site(10.0f, 30.0f, 1.0f, 0.3f), kRock},
                    RuleCase{"a sheer face", Site(10.0f, 30.0f, 2.5f, 0.0f), kCliff},
                    RuleCase{"high gentle ground facing the sun", Site(22.0f, 30.0f, 0.1f, 0.9f), kSnow},
                    RuleCase{"the same height under a higher ceiling", Site(22.0f, 120.0f, 0.1f, 0.9f), kGrass},
                    RuleCase{"high ground of a 200-high range", Site(150.0f, 200.0f, 0.2f, 0.8f), kSnow},
                    RuleCase{"high and steep", Site(24.0f, 30.0f, 1.0f, 0.9f), kRock},
                    RuleCase{"soil laid down on middle ground", Site(8.0f, 30.0f, 0.1f, 0.5f, 0.2f, 0.5f), kGravel},
                    RuleCase{"soil laid down low", Site(1.0f, 30.0f, 0.05f, 0.5f, 0.2f, 0.5f), kSand},
                    RuleCase{"strong water on middle ground", Site(8.0f, 30.0f, 0.15f, 0.5f, 0.95f), kDirt},
                    RuleCase{"strong water low", Site(1.0f, 30.0f, 0.05f, 0.5f, 0.95f), kSand},
                    RuleCase{"weak water on middle ground", Site(8.0f, 30.0f, 0.05f, 0.5f, 0.2f), kGrass},
                    RuleCase{"the lowest flat ground", Site(0.3f, 30.0f, 0.02f, 0.5f), kSand}),
    [](const testing::TestParamInfo<RuleCase>& info) { return "Case" + std::to_string(info.index); });

TEST(GroundRules, WeightsChangeSmoothlyAcrossEveryBorder)
{
    // A small step in the inputs moves no share by much: no border between grounds is a hard edge.
    for (float slope = 0.0f; slope < 2.5f; slope += 0.01f)
        for (float height = 0.0f; height <= 30.0f; height += 0.25f) {
            // Both points go through Shares, since only the proportions matter to the blend.
            // Height and slope step together, by 0.05 and 0.01, and no share may move by more than
            // 0.1. At the last height the second point is 30.05, just above the ceiling.
            const GroundWeights a = Shares(WeighGrounds(Site(height, 30.0f, slope, 0.5f, 0.5f, 0.1f)));
            const GroundWeights b = Shares(WeighGrounds(Site(height + 0.05f, 30.0f, slope + 0.01f, 0.5f, 0.5f, 0.1f)));
            for (int k = 0; k < kGroundCount; ++k)
                ASSERT_NEAR(a[k], b[k], 0.1f) << kNames[k] << " at height " << height << ", slope " << slope;
        }
}

TEST(GroundRules, QuantisedWeightsAddUpTo255)
{
    // The three weights sum to 0.9, not 1, so the bytes reach 255 only if the weights are scaled
    // by their sum: a third each is 85, while 0.3 * 255 would give about 76.
    GroundWeights weights{};
    weights[kGrass] = 0.3f;
    weights[kRock] = 0.3f;
    weights[kSnow] = 0.3f;
    int total = 0;
    for (std::uint8_t byte : QuantiseGroundWeights(weights))
        total += byte;
    EXPECT_EQ(total, 255);
    // With no weight at all there is no sum to divide by, and grass must take the whole 255.
    EXPECT_EQ(QuantiseGroundWeights(GroundWeights{})[kGrass], 255);
}
