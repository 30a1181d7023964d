// The minimap's picture: cells where their patches lie (north up), lit for drawn patches only,
// the eye where the camera stands, view edges leaving it in their directions.
#include "lab/Minimap.h"

#include <gtest/gtest.h>

TEST(Minimap, CellsEyeAndViewEdges)
{
    MinimapView view;
    view.worldWidth = 100.0f;
    view.worldDepth = 100.0f;
    view.patches = {{-50.0f, -50.0f, 0.0f, 0.0f, true}, {0.0f, 0.0f, 50.0f, 50.0f, false}};
    view.eyeX = 25.0f;
    view.eyeZ = -25.0f;
    view.leftX = 0.0f;
    view.leftZ = 1.0f;  // north
    view.rightX = 1.0f;
    view.rightZ = 0.0f;  // east
    const MinimapPicture picture = LayOutMinimap(view, 200.0f);

    ASSERT_EQ(picture.cells.size(), 2u);
    const MinimapRect& southWest = picture.cells[0];
    EXPECT_TRUE(southWest.lit);
    EXPECT_FLOAT_EQ(southWest.left, 0.0f);
    EXPECT_FLOAT_EQ(southWest.top, 100.0f);
    EXPECT_LT(southWest.right, 100.0f);
    EXPECT_LT(southWest.bottom, 200.0f);
    const MinimapRect& northEast = picture.cells[1];
    EXPECT_FALSE(northEast.lit);
    EXPECT_FLOAT_EQ(northEast.left, 100.0f);
    EXPECT_FLOAT_EQ(northEast.top, 0.0f);

    EXPECT_FLOAT_EQ(picture.eyeX, 150.0f);
    EXPECT_FLOAT_EQ(picture.eyeY, 150.0f);
    EXPECT_FLOAT_EQ(picture.leftEndX, 150.0f);
    EXPECT_LT(picture.leftEndY, 0.0f);  // up the picture, off its top
    EXPECT_GT(picture.rightEndX, 200.0f);
    EXPECT_FLOAT_EQ(picture.rightEndY, 150.0f);
}

TEST(Minimap, NoTerrainNoPicture)
{
    EXPECT_TRUE(LayOutMinimap(MinimapView{}, 100.0f).cells.empty());
}
