// Patch counts within the mesh's limit, and the sun's angles against the demo's light.
#include "lab/LabSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(LabSettings, PatchCountsStayWithinTheVertexLimitAndTheGrid)
{
    struct Case {
        int patches, mapSize, used;
    };
    // A map of N points has N - 1 cells a side, and a patch takes at most 255 of them. 512 points
    // make 511 cells, just over two patches' worth, so 1 is raised to 3; 2048 points make 2047
    // cells and need 9. A count that is already enough is kept, as 40 is. A patch needs at least
    // one cell, so 64 patches on 16 points come down to 15.
    const Case cases[] = {
        {10, 256, 10}, {1, 256, 1},    {1, 257, 2},    {1, 512, 3},   {1, 2048, 9},
        {40, 2048, 40}, {64, 16, 15}, {64, 1024, 64}, {3, 1024, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatchesForMap(c.patches, c.mapSize), c.used) << c.patches << " on " << c.mapSize;
    // No patch of the raised count spans more than 255 cells, so none passes 65536 vertices.
    for (int size : {257, 300, 511, 1000, 2048}) {
        const int n = PatchesForMap(1, size);
        // Patch borders are a * (size - 1) / n in integer division, so widths can differ by one.
        // With 1000 points and 4 patches the borders are 0, 249, 499, 749 and 999, which gives
        // widths of 249, 250, 250 and 250.
        for (int a = 0; a < n; ++a)
            EXPECT_LE((a + 1) * (size - 1) / n - a * (size - 1) / n, 255) << size;
    }
}

TEST(LabSettings, SunAnglesMatchTheFormulaAndTheDemoLight)
{
    const std::array<float, 3> south = DirectionToSun({0.0, 0.0});
    EXPECT_NEAR(south[0], 0.0f, 1e-6f);
    EXPECT_NEAR(south[1], 0.0f, 1e-6f);
    EXPECT_NEAR(south[2], 1.0f, 1e-6f);
    // Straight up, the azimuth has no influence, so any value would do in place of 123.
    const std::array<float, 3> overhead = DirectionToSun({123.0, 90.0});
    EXPECT_NEAR(overhead[1], 1.0f, 1e-6f);

    // The demo's light travels along (1, -1, 1) / sqrt 3; towards it is the opposite.
    const float third = 1.0f / std::sqrt(3.0f);
    const SunAngles demo = SunAnglesOf({-third, third, -third});
    EXPECT_NEAR(demo.azimuth, 225.0, 1e-4);
    EXPECT_NEAR(demo.elevation, std::asin(1.0 / std::sqrt(3.0)) * 180.0 / 3.14159265358979, 1e-4);
    const std::array<float, 3> back = DirectionToSun(demo);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(std::fabs(back[k]), third, 1e-6f);
}

TEST(LabSettings, CommandLineViewKeepsTheViewsDirection)
{
    // The second direction is almost straight down, where a small sideways error turns the heading
    // most. The last is not of unit length, which is why the angle below divides by both lengths.
    const WorldPoint aheads[] = {
        {0.666667f, -0.333333f, 0.666667f}, {0.0f, -1.0f, 0.001f}, {-0.03f, 0.01f, 0.9995f}, {5.0f, -2.0f, -3.0f}};
    for (const WorldPoint& ahead : aheads) {
        const CommandLineView view = ViewForCommandLine({-20.04f, 19.96f, -20.0f}, ahead);
        double dot = 0.0, shownLength = 0.0, aheadLength = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double shown = static_cast<double>(view.lookAt[k]) - view.eye[k];
            dot += shown * ahead[k];
            shownLength += shown * shown;
            aheadLength += static_cast<double>(ahead[k]) * ahead[k];
            EXPECT_EQ(view.eye[k] * 10.0f, std::round(view.eye[k] * 10.0f)) << "written to a tenth";
            EXPECT_EQ(view.lookAt[k] * 10.0f, std::round(view.lookAt[k] * 10.0f)) << "written to a tenth";
        }
        // Rounding can lift the cosine of two nearly equal directions slightly above 1, where acos
        // gives NaN; min keeps it in range.
        const double degrees = std::acos(std::min(1.0, dot / std::sqrt(shownLength * aheadLength))) * 180.0 / 3.14159265358979;
        EXPECT_LT(degrees, 0.1) << ahead[0] << "," << ahead[1] << "," << ahead[2];
    }
}
