// The thumbnail row's layout without a device: the classic numbers at 800 x 600, and label boxes
// that keep apart from each other and inside the window at every size.
#include "demo/ThumbnailLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests pass this height in rather than measuring a font, so the expected label tops and
// bottoms depend on it.
constexpr int kTextLine = 17;  // Arial at 15 pixels, as the host's font measures a line

struct Size {
    int width, height;
};

// A box's edges in back-buffer pixels.
struct PixelBox {
    double left, top, right, bottom;
};

// The label boxes are stored in units that labelScale stretches, while the row is checked in
// window pixels. Multiplying all four edges by labelScale brings both into the same space before
// they are compared.
PixelBox InPixels(const RECT& box, float labelScale)
{
    return {box.left * labelScale, box.top * labelScale, box.right * labelScale, box.bottom * labelScale};
}

}  // namespace

TEST(ThumbnailLayout, At800x600TheRowAndTheOneLineLabelsStandWhereTheyAlwaysDid)
{
    const ThumbnailLayout layout = LayOutThumbnails(800, 600, kTextLine);
    EXPECT_EQ(layout.scale, 0.35f);
    EXPECT_EQ(layout.labelScale, 1.0f);
    // rowY is in units before scaling: the row is 0.35 * 256 = 89.6 pixels high, its top is at
    // 510.4, and 510.4 / 0.35 gives about 1458.29. Exact equality needs the same float arithmetic
    // here; the next check pins the value itself.
    EXPECT_EQ(layout.rowY, (600.0f - 0.35f * 256.0f) / 0.35f);
    EXPECT_NEAR(layout.rowY, 1458.2858, 1e-3);
    const LONG lefts[8] = {5, 94, 183, 272, 361, 450, 539, 628};
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(layout.labelBoxes[k].left, lefts[k]);
        // With 17 pixels a line, the bottom is 496 + 17 = 513 and the two-line top is 513 - 34 =
        // 479.
        EXPECT_EQ(layout.labelBoxes[k].bottom - kTextLine, 496) << "a one-line label's top";
        EXPECT_EQ(layout.labelBoxes[k].bottom - layout.labelBoxes[k].top, 2 * kTextLine) << "room for two lines";
    }
}

TEST(ThumbnailLayout, LabelBoxesNeverMeetAndStayInTheWindow)
{
    const Size sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {640, 480}, {400, 300}, {320, 200}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const ThumbnailLayout layout = LayOutThumbnails(size.width, size.height, kTextLine);
        // Multiplying by scale undoes the division in rowY and gives the row's top in pixels.
        const double rowTop = layout.rowY * layout.scale;
        EXPECT_LE(8 * 256 * layout.scale, size.width + 1e-3) << "the whole row is on screen";
        EXPECT_NEAR(rowTop + 256 * layout.scale, size.height, 1e-3) << "the row sits on the bottom edge";
        for (size_t k = 0; k < 8; ++k) {
            const PixelBox box = InPixels(layout.labelBoxes[k], layout.labelScale);
            EXPECT_LT(box.left, box.right);
            EXPECT_GE(box.left, 0.0);
            EXPECT_LE(box.right, size.width);
            EXPECT_GE(box.top, 0.0);
            EXPECT_LE(box.bottom, rowTop + kTextLine * layout.labelScale) << "labels stand on the row's top edge";
            // The last label has no right-hand neighbour, so the gap of at least two pixels is
            // checked for the first seven only.
            if (k + 1 < 8) {
                const PixelBox next = InPixels(layout.labelBoxes[k + 1], layout.labelScale);
                EXPECT_LE(box.right + 2.0, next.left) << "label " << k << " keeps clear of label " << k + 1;
            }
        }
    }
}
