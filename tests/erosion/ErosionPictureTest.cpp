// The lab's small picture of the erosion's maps: a channel one cell wide survives the shrinking,
// and the shares run from 0 to 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "erosion/ErosionPicture.h"

TEST(ErosionPicture, KeepsAOneCellChannelAndScalesToOne)
{
    ErosionMaps maps;
    maps.width = maps.height = 256;
    maps.flow.assign(256 * 256, 0.0f);
    maps.deposition.assign(256 * 256, 0.0f);
    for (int z = 0; z < 256; ++z)
        maps.flow[static_cast<std::size_t>(z) * 256 + 101] = 500.0f;
    maps.deposition[40 * 256 + 40] = 0.25f;
    const ErosionPicture picture = PictureOf(maps, 68);
    ASSERT_EQ(picture.side, 68);
    for (int z = 0; z < 68; ++z)
        EXPECT_EQ(picture.flow[static_cast<std::size_t>(z) * 68 + 101 * 68 / 256], 1.0f);
    EXPECT_EQ(picture.flow[0], 0.0f);
    EXPECT_EQ(*std::max_element(picture.deposition.begin(), picture.deposition.end()), 1.0f);
    EXPECT_EQ(PictureOf(ErosionMaps{}, 68).side, 0);
}
