// Bounds the shadow caster keeps in floats never come out below the double they bound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain/lightmap/ShadowCasterMath.h"

using shadow_caster::RoundedUp;

TEST(RoundedUp, NeverBelowTheValueAndOnlyJustAbove)
{
    const double values[] = {0.0, 0.5, 1.0, 30.000000001, 4095.9999999, -0.1, -7.25, 1e-40, -1e-40, 1e38, -3e38};
    for (const double value : values) {
        const float rounded = RoundedUp(value);
        EXPECT_GE(double(rounded), value) << value;
        // A few float steps above, or the smallest normal floats near zero.
        float below = rounded;
        for (int step = 0; step < 6; ++step)
            below = std::nextafter(below, -std::numeric_limits<float>::infinity());
        EXPECT_TRUE(double(below) < value || std::fabs(rounded) <= 0x1p-125f) << value;
    }
    EXPECT_EQ(RoundedUp(double(std::numeric_limits<float>::max()) * (1.0 + 1e-9)), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(RoundedUp(std::nan(""))));
}
