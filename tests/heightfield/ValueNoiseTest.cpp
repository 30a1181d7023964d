/*
 * Pins down the arithmetic under the noise generator: the integer hash, the cosine blend, the
 * power by squaring, and the steps from a noise total to a level and an elevation. Results are
 * mostly compared exactly, because a different rounding order would change generated terrain in
 * the last bit.
 */
#include "heightfield/ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "heightfield/HeightMap.h"

using namespace value_noise;

TEST(IntegerNoise, MatchesTheKnownLatticeValues)
{
    // With seed 0, the inputs 0, 1, 57 and 58 are the four corners that the noise cell at the
    // origin blends. The input -1 covers negative numbers.
    const struct {
        int n;
        float value;
    } cases[] = {
        {0, -0.28179097f}, {1, -0.22637305f}, {57, 0.20434399f}, {58, 0.22372511f}, {-1, 0.90012628f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerNoise(c.n), c.value) << "n = " << c.n;
}

// The lower bound is excluded, but exactly 1 is accepted.
TEST(IntegerNoise, StaysInsideTheOpenInterval)
{
    const int extremes[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -57, 1 << 30};
    for (const int n : extremes) {
        const float v = IntegerNoise(n);
        EXPECT_GT(v, -1.0f) << n;
        EXPECT_LE(v, 1.0f) << n;
    }
    for (int n = -5000; n < 5000; ++n) {
        const float v = IntegerNoise(n);
        ASSERT_TRUE(v > -1.0f && v <= 1.0f) << n;
    }
}

TEST(CosineInterpolate, EndsAndMiddle)
{
    EXPECT_EQ(CosineInterpolate(2.0f, 4.0f, 0.0f), 2.0f);
    EXPECT_EQ(CosineInterpolate(2.0f, 4.0f, 1.0f), 4.0f);
    // The float cosine at the middle is about -4.4e-8, too small to change 1 when subtracted, so
    // the weight is exactly 0.5.
    EXPECT_EQ(CosineInterpolate(0.0f, 1.0f, 0.5f), 0.5f);
}

TEST(CosineInterpolate, RoundsEveryStepToSinglePrecision)
{
    const float ts[] = {0.1f, 0.25f, 0.3333f, 0.7f, 0.999f};
    for (const float t : ts) {
        const float angle = t * 3.1415927f;
        // The cosine is taken in double and rounded before use; keeping it in double would give
        // other last bits.
        const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
        const float f = (1.0f - cosine) * 0.5f;
        EXPECT_EQ(CosineWeight(t), f) << t;
        EXPECT_EQ(CosineInterpolate(-0.3f, 0.8f, t), -0.3f * (1.0f - f) + 0.8f * f) << t;
    }
}

TEST(BinaryPower, SquaresTheBaseAndRoundsEveryProduct)
{
    const float p = 0.6f;
    const float p2 = p * p;
    const float p4 = p2 * p2;
    // Factors are multiplied from the lowest set bit upwards: 7 is binary 111, so p * p2 comes
    // first and p4 last. A negative exponent gives 1.
    const struct {
        int exponent;
        float expected;
    } cases[] = {
        {0, 1.0f}, {1, p}, {2, p2}, {3, p * p2}, {4, p4}, {5, p * p4}, {6, p2 * p4}, {7, (p * p2) * p4},
        {-3, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BinaryPower(p, c.exponent), c.expected) << "exponent " << c.exponent;
    // Powers of two are exact in float, so no rounding can hide a wrong exponent.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(BinaryPower(2.0f, k), std::ldexp(1.0f, k)) << k;
}

TEST(TruncateToInt, TowardZeroAndDefinedOutsideTheRange)
{
    constexpr int kLowest = std::numeric_limits<int>::min();
    // 2147483520 is the largest float below 2^31. Converting anything beyond int's range, or NaN,
    // is undefined in C++, so the function must catch those and return the lowest int.
    const struct {
        float value;
        int expected;
    } cases[] = {
        {0.0f, 0},
        {0.99f, 0},
        {-0.99f, 0},
        {2.9f, 2},
        {-2.9f, -2},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, kLowest},
        {2147483648.0f, kLowest},
        {-3e9f, kLowest},
        {std::numeric_limits<float>::infinity(), kLowest},
        {std::numeric_limits<float>::quiet_NaN(), kLowest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

TEST(QuantiseToLevel, TruncatesAndClampsToTheByteRange)
{
    // The finite rows follow total * 128 + 128, truncated and clamped: 0.99 gives 254.72 and so
    // 254, -0.0039 gives about 127.5 and so 127, and 1 would give 256 and is held at 255. NaN must
    // become 0.
    const struct {
        float total;
        int level;
    } cases[] = {
        {0.0f, 128},
        {0.5f, 192},
        {0.99f, 254},
        {1.0f, 255},
        {2.43f, 255},
        {-0.99f, 1},
        {-1.0f, 0},
        {-2.43f, 0},
        {-0.0039f, 127},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuantiseToLevel(c.total), c.level) << c.total;
}

TEST(LevelElevation, RoundsTheDoubleQuotientOnce)
{
    EXPECT_EQ(LevelElevation(0, 30.0f), 0.0f);
    EXPECT_EQ(LevelElevation(255, 30.0f), 30.0f);
    // 128 / 255 * 30 is worked out in double, and only the final result is rounded to float.
    EXPECT_EQ(LevelElevation(128, 30.0f), 15.0588235f);
    EXPECT_EQ(LevelElevation(40, 30.0f), 4.7058825f);
}
