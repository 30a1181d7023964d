/*
 * Checks the way from an image file to elevations and from elevations to an L8 texture. The
 * fixture gives each test a scratch directory and a null device; GreyBitmap builds BMP bytes,
 * Write stores them, and LoadFromImage reads them back through the device. Expected elevations
 * come from Elevation, and exported textures are read with ReadGrey. Failing inputs must return
 * E_FAIL, and where the log is captured they must leave one exact or prefixed error line.
 */
#include "heightfield/HeightMap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "heightfield/CapturedLog.h"
#include "platform/gfx/NullDevice.h"

namespace {

// Appends the low byte first, as BMP fields require: 24 in two bytes becomes 18 00 in hexadecimal.
// Higher bytes that do not fit into the given count are dropped.
void PutLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit uncompressed BMP whose pixel (column, row), row 0 at the top, is grey(column, row).
std::vector<char> GreyBitmap(int width, int height, const std::function<int(int, int)>& grey)
{
    // BMP rows are padded to a multiple of four bytes. A width of 9 needs 27 bytes and takes 28,
    // so one zero byte follows each row.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<char> file{'B', 'M'};
    PutLittleEndian(file, 54 + pixelBytes, 4);
    PutLittleEndian(file, 0, 4);
    // Pixel data starts right after the 14-byte file header and the 40-byte info header.
    PutLittleEndian(file, 54, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(file, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 24, 2);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, pixelBytes, 4);
    PutLittleEndian(file, 2835, 4);
    PutLittleEndian(file, 2835, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 0, 4);
    // A positive height in the header means the bottom row is stored first, so the rows are
    // written backwards to keep row 0 at the top.
    for (int r = height - 1; r >= 0; --r) {
        for (int c = 0; c < width; ++c)
            file.insert(file.end(), 3, static_cast<char>(grey(c, r)));
        file.insert(file.end(), static_cast<std::size_t>(rowBytes - width * 3), '\0');
    }
    return file;
}

class HeightMapTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture do not share files.
        directory = std::filesystem::temp_directory_path() /
                    ("heightmap-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
        device = CreateNullDevice();
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override
    {
        SafeRelease(device);
        // The overload with an error code does not throw, so a failed removal cannot disturb the
        // test's result.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::string Write(const std::string& name, const std::vector<char>& bytes)
    {
        const auto path = directory / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the caller gets the path.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Level 0 of an L8 texture, row by row, width bytes per row.
    static std::vector<int> ReadGrey(IDirect3DTexture9* texture, int width, int height)
    {
        D3DLOCKED_RECT locked{};
        // An ASSERT macro cannot be used in a function that returns a value, so a failed lock is
        // only recorded here.
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        std::vector<int> grey;
        // Rows are Pitch bytes apart, which may be more than the width, so the padding is stepped
        // over.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                grey.push_back(static_cast<const BYTE*>(locked.pBits)[r * locked.Pitch + c]);
        texture->UnlockRect(0);
        return grey;
    }

    std::filesystem::path directory;
    IDirect3DDevice9* device = nullptr;
};

// Divides and multiplies in double and rounds to float once, to match the loader exactly. Grey 128
// with a maximum of 30 gives 15.0588235.
float Elevation(int grey, float maxHeight)
{
    return static_cast<float>(grey / 255.0 * maxHeight);
}

}  // namespace

TEST_F(HeightMapTextureTest, LoadsEveryPixelAsItsShareOfTheMaximum)
{
    // The factor 5 makes rows and columns change differently, so swapped axes would show. Row 0
    // alone runs through every grey from 0 to 255.
    const auto grey = [](int c, int r) { return (c + 5 * r) % 256; };
    const std::string file = Write("grey.bmp", GreyBitmap(256, 256, grey));
    HeightMap map(256, 256, 30.0f);
    CapturedLog log;
    ASSERT_EQ(map.LoadFromImage(device, file.c_str()), S_OK);

    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(map.heights[r * 256 + c], Elevation(grey(c, r), 30.0f)) << c << "," << r;
    EXPECT_EQ(map.heights[0], 0.0f);
    EXPECT_EQ(map.heights[255], 30.0f);
    EXPECT_EQ(map.heights[128], 15.0588235f);
    EXPECT_EQ(map.lowest, 0.0f);
    EXPECT_EQ(map.highest, 30.0f);
    EXPECT_EQ(HeightMapMessage(log.Text()), "INFO: New height map created. Height min: 0 max: 30\n");
}

TEST_F(HeightMapTextureTest, AnAllBlackImageReportsAFlatRange)
{
    const std::string file = Write("black.bmp", GreyBitmap(64, 32, [](int, int) { return 0; }));
    HeightMap map(64, 32, 30.0f);
    // Fills the map with noise first, so the zeros and the flat range below must come from the
    // image and not from construction.
    map.GenerateRandom(3, 1.5f, 0.6f, 7);
    CapturedLog log;
    ASSERT_EQ(map.LoadFromImage(device, file.c_str()), S_OK);
    for (int i = 0; i < 64 * 32; ++i)
        ASSERT_EQ(map.heights[i], 0.0f) << i;
    EXPECT_EQ(map.lowest, 0.0f);
    EXPECT_EQ(map.highest, 0.0f);
    EXPECT_EQ(HeightMapMessage(log.Text()), "INFO: New height map created. Height min: 0 max: 0\n");
}

TEST_F(HeightMapTextureTest, ScalesTheImageToTheGrid)
{
    // A uniform grey makes the expected value independent of how the stretch from 8 x 8 to 16 x 12
    // blends neighbouring pixels.
    const std::string file = Write("small.bmp", GreyBitmap(8, 8, [](int, int) { return 200; }));
    HeightMap map(16, 12, 30.0f);
    ASSERT_EQ(map.LoadFromImage(device, file.c_str()), S_OK);
    for (int i = 0; i < 16 * 12; ++i)
        ASSERT_EQ(map.heights[i], Elevation(200, 30.0f)) << i;
}

TEST_F(HeightMapTextureTest, UnloadableFilesFailWithAnErrorLineAndLeaveTheMapFlat)
{
    std::vector<char> headerOnly = GreyBitmap(16, 16, [](int c, int) { return c; });
    // Twenty bytes end inside the 54 header bytes: the signature is still recognised, but the size
    // fields are incomplete.
    headerOnly.resize(20);
    const std::vector<char> garbage(300, '\x5A');
    const std::filesystem::path pipe = directory / "pipe.bmp";
    // Opening a pipe for reading normally waits for a writer, so the loader has to refuse it
    // instead of hanging the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string file;
        // Only the beginning of the reason is compared, so the text after "BMP file: " is left
        // open.
        std::string reason;
    } cases[] = {
        {(directory / "missing.bmp").string(), "cannot open the file (No such file or directory)"},
        {Write("garbage.bmp", garbage), "no known image signature and no readable TGA header"},
        {Write("empty.bmp", {}), "the file is empty"},
        {Write("header-only.bmp", headerOnly), "BMP file: "},
        {directory.string(), "not a regular file"},
        {pipe.string(), "not a regular file"},
    };
    for (const auto& c : cases) {
        HeightMap map(16, 16, 30.0f);
        // Gives the map noise and a measured range beforehand. A failed load must clear the cells
        // but keep lowest and highest, so the two no longer describe the same contents.
        map.GenerateRandom(11, 1.5f, 0.6f, 7);
        const float lowest = map.lowest;
        const float highest = map.highest;
        CapturedLog log;
        EXPECT_EQ(map.LoadFromImage(device, c.file.c_str()), E_FAIL) << c.file;
        const std::string expected = "*****ERROR***** Failed to load height map image: " + c.file + ": " + c.reason;
        const std::string text = log.Text();
        EXPECT_EQ(HeightMapMessage(text).rfind(expected, 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        for (int i = 0; i < 16 * 16; ++i)
            ASSERT_EQ(map.heights[i], 0.0f) << c.file;
        EXPECT_EQ(map.lowest, lowest) << c.file;
        EXPECT_EQ(map.highest, highest) << c.file;
    }
}

TEST_F(HeightMapTextureTest, ExportTruncatesAndClampsToGreyBytes)
{
    const float maxHeight = 30.0f;
    // Expected greys are elevation / maximum * 255, cut off and held within 0 to 255. Half the
    // maximum gives 127.5 and so 127, a quarter gives 63.75 and so 63, and 29.9 gives 254.15 and
    // so 254. Double the maximum and -1 fall outside and are clamped.
    const struct {
        float elevation;
        int grey;
    } cases[] = {
        {maxHeight, 255}, {maxHeight / 2, 127}, {2 * maxHeight, 255}, {-1.0f, 0},
        {0.0f, 0},        {maxHeight / 4, 63},  {29.9f, 254},
    };
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    HeightMap map(kWidth, kHeight, maxHeight);
    // Seven cases repeat over fifteen cells, so the three rows start at cases 0, 5 and 3 and a
    // mixed-up row would be noticed.
    for (int i = 0; i < kWidth * kHeight; ++i)
        map.heights[i] = cases[i % std::size(cases)].elevation;

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(map.CreateTexture(device, &texture), S_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, static_cast<UINT>(kWidth));
    EXPECT_EQ(desc.Height, static_cast<UINT>(kHeight));
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    EXPECT_EQ(texture->GetLevelCount(), 1u);

    const std::vector<int> grey = ReadGrey(texture, kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i)
        EXPECT_EQ(grey[i], cases[i % std::size(cases)].grey) << "elevation " << cases[i % std::size(cases)].elevation;
    SafeRelease(texture);
}

TEST_F(HeightMapTextureTest, ExportKeepsColumnsAndRowsWhereTheImageHadThem)
{
    // Only 0 and 255 are used because both survive the trip through elevations exactly, while a
    // grey in between could be cut to the next lower value.
    const auto grey = [](int c, int r) { return ((c * 3 + r) % 2 == 0) ? 255 : 0; };
    const std::string file = Write("checker.bmp", GreyBitmap(9, 7, grey));
    HeightMap map(9, 7, 30.0f);
    ASSERT_EQ(map.LoadFromImage(device, file.c_str()), S_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(map.CreateTexture(device, &texture), S_OK);
    const std::vector<int> exported = ReadGrey(texture, 9, 7);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(exported[r * 9 + c], grey(c, r)) << c << "," << r;
    SafeRelease(texture);
}

TEST_F(HeightMapTextureTest, ExportFailsCleanlyWithoutStorageOrDevice)
{
    HeightMap broken(-4, 4, 30.0f);
    HeightMap healthy(4, 4, 30.0f);
    const struct {
        const HeightMap* map;
        IDirect3DDevice9* device;
    } cases[] = {{&broken, device}, {&healthy, nullptr}};
    for (const auto& c : cases) {
        CapturedLog log;
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(c.map->CreateTexture(c.device, &texture), E_FAIL);
        // The caller's pointer must still be null after a failure, so there is nothing to release.
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(HeightMapMessage(log.Text()), "*****ERROR***** Failed to create height map texture\n");
    }
    CapturedLog log;
    // Without a place to put the texture the export must also fail, even though map and device are
    // usable.
    EXPECT_EQ(healthy.CreateTexture(device, nullptr), E_FAIL);
    EXPECT_EQ(broken.LoadFromImage(device, "media/hm.bmp"), E_FAIL);
}
