// Bounds the shadow caster keeps in floats never come out below the double they bound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain/ShadowCasterMath.h"

using shadow_caster::RoundedUp;

TEST(RoundedUp, NeverBelowTheValueAndNoFurtherThanOneStep)
{
    const double values[] = {0.0, 1.0, 30.000000001, 4095.9999999, -0.1, -7.25, 1e-40, -1e-40, 1e38, -3e38};
    for (const double value : values) {
        const float rounded = RoundedUp(value);
        EXPECT_GE(double(rounded), value) << value;
        const float below = std::nextafter(rounded, -std::numeric_limits<float>::infinity());
        EXPECT_LT(double(below), value) << value;
    }
    EXPECT_EQ(RoundedUp(0.5), 0.5f);
    EXPECT_EQ(RoundedUp(double(std::numeric_limits<float>::max()) * (1.0 + 1e-9)), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(RoundedUp(std::nan(""))));
}
