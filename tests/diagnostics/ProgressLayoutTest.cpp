/*
 * Checks the pixel rectangles that ComputeProgressLayout derives from a back-buffer size and a
 * fraction, including where fractions and odd sizes are truncated.
 */
#include "diagnostics/ProgressLayout.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const D3DRECT& r, LONG x1, LONG y1, LONG x2, LONG y2)
{
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
    EXPECT_EQ(r.x2, x2);
    EXPECT_EQ(r.y2, y2);
}

}  // namespace

TEST(ProgressLayout, PlacesCaptionAndBarAroundTheCentre)
{
    // The bar fills the lowest 50 pixels of the caption's box. Its background is inset by 2 on
    // each side, leaving 396 pixels, so half progress ends at 202 + 198 = 400.
    const ProgressLayout layout = ComputeProgressLayout(800, 600, 0.5f);
    EXPECT_EQ(layout.caption.left, 200);
    EXPECT_EQ(layout.caption.top, 175);
    EXPECT_EQ(layout.caption.right, 600);
    EXPECT_EQ(layout.caption.bottom, 325);
    ExpectRect(layout.frame, 200, 275, 600, 325);
    ExpectRect(layout.background, 202, 277, 598, 323);
    ExpectRect(layout.fill, 202, 277, 400, 323);
}

TEST(ProgressLayout, FillEndTruncatesTheFraction)
{
    // 0.9 * 396 = 356.4 and 0.2 * 396 = 79.2 lose their fractions. At 0 the fill has no width.
    const struct {
        float fraction;
        LONG fillEnd;
    } cases[] = {{0.0f, 202}, {0.9f, 202 + 356}, {1.0f, 598}, {0.2f, 202 + 79}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputeProgressLayout(800, 600, c.fraction).fill.x2, c.fillEnd) << c.fraction;
}

TEST(ProgressLayout, OddWidthHalvesByTruncation)
{
    const ProgressLayout layout = ComputeProgressLayout(801, 601, 0.0f);
    EXPECT_EQ(layout.frame.x1, 200);
    EXPECT_EQ(layout.frame.y1, 275);
}

// Progress frames that look the same are drawn once, so the demo's 256 light-map rows keep a
// frame each only while every row moves the bar.
TEST(ProgressLayout, EachOfTheDemosRowsMovesTheBar)
{
    // A row is worth 396 / 256, about 1.55 pixels, so even after truncation the end moves by at
    // least one.
    for (int row = 1; row < 256; ++row)
        EXPECT_GT(ComputeProgressLayout(800, 600, static_cast<float>(row) / 256.0f).fill.x2,
                  ComputeProgressLayout(800, 600, static_cast<float>(row - 1) / 256.0f).fill.x2)
            << row;
}
