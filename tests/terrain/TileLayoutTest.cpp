// Tile layouts: the smallest tile that holds the texels a patch wants, and tiles whose texels
// share their edges with a mip level of the grounds, the patch inside the border.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/groundcache/TileLayout.h"

namespace {

// The demo's map: 256 grid cells under grounds of 512 texels repeated eight times.
constexpr double kDemoTexelsPerCell = 8.0 * 512.0 / 256.0;

}  // namespace

TEST(TileLayout, TheSmallestTileHoldsTheTexelsAskedUpToTheGroundsOwnDetail)
{
    struct Case {
        double texels;
        int maxSize;
        int size;
    };
    // A 25-cell patch: 400 texels at full detail, which a 512 tile holds (448 inside its border).
    for (const Case c : {Case{0.0, 1024, 16}, Case{100.0, 1024, 128}, Case{101.0, 1024, 256}, Case{400.0, 1024, 512},
                         Case{5000.0, 1024, 512}, Case{5000.0, 256, 256}, Case{5000.0, 8, 16}}) {
        SCOPED_TRACE(c.texels);
        EXPECT_EQ(TileSizeFor(c.texels, c.maxSize, 25, kDemoTexelsPerCell), c.size);
    }
}

TEST(TileLayout, TileTexelsShareTheirEdgesWithAGroundLevelAndThePatchStaysInsideTheBorder)
{
    struct Case {
        int size, x0, cellsX, z0, cellsZ;
        double groundTexelsPerCell;
        double texelsPerCell;
    };
    for (const Case c : {Case{512, 25, 25, 51, 26, kDemoTexelsPerCell, 16.0}, Case{64, 229, 26, 0, 25, kDemoTexelsPerCell, 2.0},
                         Case{16, 102, 25, 127, 26, kDemoTexelsPerCell, 0.5},
                         Case{128, 1995, 51, 2046, 1, 2.0, 2.0},  // a 2048 map's last, thin patch
                         Case{256, 37, 30, 7, 30, 8.0 * 512.0 / 300.0, 13.65333 / 2.0}}) {
        SCOPED_TRACE(c.size);
        const TileLayout layout = LayOutTile(c.size, c.x0, c.cellsX, c.z0, c.cellsZ, c.groundTexelsPerCell);
        EXPECT_NEAR(layout.texelsPerCell, c.texelsPerCell, 1e-4);
        // Ground texel g of that level lies at grid x = g / texelsPerCell, in the tile at
        // origin + g: whole tile texels for whole ground texels.
        EXPECT_EQ(layout.originX, std::floor(layout.originX));
        EXPECT_EQ(layout.originZ, std::floor(layout.originZ));
        const double border = TileBorder(c.size);
        EXPECT_GE(layout.originX + c.x0 * layout.texelsPerCell, border - 1.0);
        EXPECT_LE(layout.originX + (c.x0 + c.cellsX) * layout.texelsPerCell, c.size - border + 1.0);
        EXPECT_GE(layout.originZ + c.z0 * layout.texelsPerCell, border - 1.0);
        EXPECT_LE(layout.originZ + (c.z0 + c.cellsZ) * layout.texelsPerCell, c.size - border + 1.0);
    }
}
