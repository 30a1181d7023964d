// Height files read at full precision: every level of a 16-bit image kept, raw and elevation
// fixtures read to the expected heights, and the sources put into maps bit for bit when their
// range and size are the map's.
#include "heightsource/HeightSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "SourceFiles.h"
#include "export/PngFile.h"

using namespace source_test;

TEST(HeightSource, ASixteenBitRampKeepsEveryLevel)
{
    const auto folder = ScratchFolder();
    // 1024 levels along a row, 64 steps of 16 bits apart: an 8-bit path would keep 256.
    constexpr int kWidth = 1024, kHeight = 4;
    std::vector<std::uint16_t> samples(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            samples[y * kWidth + x] = static_cast<std::uint16_t>(x * 64);
    Bytes png;
    std::string error;
    ASSERT_TRUE(EncodeGrey16Png(kWidth, kHeight, samples, png, error)) << error;
    const std::string path = WriteFile(folder / "ramp.png", png);

    EXPECT_EQ(HeightFormatOf(path), HeightFormat::Png16);
    HeightSource source;
    std::string problem;
    ASSERT_TRUE(ReadHeightSource(path, source, problem)) << problem;
    EXPECT_EQ(source.grid.width, kWidth);
    EXPECT_EQ(source.grid.values[5], 320.0f);
    const std::vector<float> heights = HeightsForMap(source, 1024, 30.0f);
    const std::set<float> levels(heights.begin(), heights.end());
    EXPECT_GT(levels.size(), 256u);
    EXPECT_EQ(levels.size(), 1024u);
}

TEST(HeightSource, AnEightBitPngStaysWithTheImageLoader)
{
    const auto folder = ScratchFolder();
    Image8 image(4, 4, 1);
    Bytes png;
    std::string error;
    ASSERT_TRUE(EncodePng(image, png, error)) << error;
    EXPECT_EQ(HeightFormatOf(WriteFile(folder / "grey8.png", png)), HeightFormat::Image8);
    EXPECT_EQ(HeightFormatOf("media/hm.bmp"), HeightFormat::Image8);
    EXPECT_FALSE(IsFullPrecisionSource((folder / "grey8.png").string()));
}

TEST(HeightSource, RawIsSquareLittleEndianAndScaledFromItsFullRange)
{
    const auto folder = ScratchFolder();
    const std::string path = WriteFile(folder / "tile.RAW", Samples16LE({0, 65535, 32768, 1}));
    HeightSource source;
    std::string problem;
    ASSERT_TRUE(ReadHeightSource(path, source, problem)) << problem;
    ASSERT_EQ(source.grid.width, 2);
    const std::vector<float> heights = HeightsForMap(source, 2, 100.0f);
    EXPECT_EQ(heights[0], 0.0f);
    EXPECT_EQ(heights[1], 100.0f);
    EXPECT_NEAR(heights[2], 50.0008f, 1e-3f);
    EXPECT_NEAR(heights[3], 100.0f / 65535.0f, 1e-7f);
    EXPECT_EQ(HeightUnitText(source, 100.0f), "1 unit = 655.35 16-bit steps");
}

TEST(HeightSource, AnElevationTileFillsItsVoidsAndCountsThem)
{
    const auto folder = ScratchFolder();
    // A slope from 100 m to 1300 m west to east, with a 3 x 3 hole and a lone void on the edge.
    const auto metres = [](int x, int y) {
        if ((x >= 500 && x < 503 && y >= 600 && y < 603) || (x == 0 && y == 7))
            return -32768;
        return 100 + x;
    };
    const std::string path = WriteFile(folder / "N47E011.hgt", HgtTile(metres));
    HeightSource source;
    std::string problem;
    ASSERT_TRUE(ReadHeightSource(path, source, problem)) << problem;
    EXPECT_EQ(source.filledVoids, 10);
    EXPECT_EQ(source.low, 100.0f);
    EXPECT_EQ(source.high, 1300.0f);
    EXPECT_NE(source.summary.find("10 voids filled"), std::string::npos) << source.summary;
    // A filled cell lies between its neighbours' heights.
    EXPECT_NEAR(source.grid.At(501, 601), 601.0f, 2.0f);
    EXPECT_NEAR(source.grid.At(0, 7), 100.5f, 0.6f);
    EXPECT_EQ(source.grid.At(1200, 0), 1300.0f);
    EXPECT_EQ(HeightUnitText(source, 30.0f), "1 unit = 40 m");
    // The slope keeps its shape at the map's size: heights rise evenly from west to east.
    const std::vector<float> heights = HeightsForMap(source, 256, 30.0f);
    EXPECT_NEAR(heights[0], 0.0f, 1e-4f);
    EXPECT_NEAR(heights[255], 30.0f, 1e-4f);
    EXPECT_NEAR(heights[128], 30.0f * 128.0f / 255.0f, 0.01f);
}

TEST(HeightSource, R32BesideTerrainJsonIsTakenBitForBit)
{
    const auto folder = ScratchFolder();
    std::vector<float> values(4 * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 30.0f * std::sin(0.37f * static_cast<float>(i)) * std::sin(0.37f * static_cast<float>(i));
    const std::string path = WriteFile(folder / "height.r32", FloatsLE(values));
    std::ofstream(folder / "terrain.json") << TerrainJson("4", "4", "30");
    HeightSource source;
    std::string problem;
    ASSERT_TRUE(ReadHeightSource(path, source, problem)) << problem;
    EXPECT_EQ(source.high, 30.0f);
    EXPECT_EQ(HeightsForMap(source, 4, 30.0f), values);
}

TEST(HeightSource, R32AloneIsSquareAndScaledFromItsOwnRange)
{
    const auto folder = ScratchFolder();
    const std::string path = WriteFile(folder / "alone.r32", FloatsLE({-50.0f, 150.0f, 50.0f, -50.0f}));
    HeightSource source;
    std::string problem;
    ASSERT_TRUE(ReadHeightSource(path, source, problem)) << problem;
    EXPECT_EQ(HeightsForMap(source, 2, 20.0f), (std::vector<float>{0.0f, 20.0f, 10.0f, 0.0f}));
}

TEST(HeightSource, ALargerSourceIsAveragedNotPicked)
{
    // A checkerboard of 0 and 1 at twice the map's size: picking points would keep 0s and 1s,
    // a filter gives the mean inside.
    HeightSource source;
    source.grid.width = source.grid.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.grid.values.push_back(static_cast<float>((x + y) % 2));
    source.low = 0.0f;
    source.high = 1.0f;
    const std::vector<float> heights = HeightsForMap(source, 32, 1.0f);
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            EXPECT_NEAR(heights[y * 32 + x], 0.5f, 0.1f) << x << "," << y;

    HeightGrid flat;
    flat.width = flat.height = 100;
    flat.values.assign(100 * 100, 7.25f);
    for (float v : ResampleToSquare(flat, 37).values)
        EXPECT_NEAR(v, 7.25f, 1e-5f);
}
