// Why an image file is refused: every reason names the format the file claims by its first bytes
// and what is wrong with it, whatever failed before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "platform/gfx/ImageCodec.h"

using namespace image_files;

namespace {

// Feeds whole image files held in memory to ProbeImage and DecodeImage and checks the reason text
// they give on refusal, or the header and pixels on success. Most broken files start as an intact
// BMP from FlatGreyBmp, which is then patched or cut, so only one thing is wrong at a time.
// Several tests let one call fail before another, or enter at DecodeImage without a probe, since
// each call has to find its own reason. The corpus tests read files below TAVRUNE_SOURCE_DIR,
// which must be set when they run.
std::vector<BYTE> Bytes(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

// Works on a copy, so one intact file can serve many cases. The lowest byte goes first, as BMP
// stores numbers: 0x80000000 becomes 00 00 00 80. The offset is not checked, so offset + 4 must
// not pass the end of the file.
std::vector<BYTE> Patched32(std::vector<BYTE> file, size_t offset, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<BYTE>(value >> (8 * i));
    return file;
}

// Pixel (x, y) holds x + 16y, so the 256 pixels have 256 different values and a swapped row or
// column shows. The file is 1334 bytes: 1078 before the pixels, then 16 rows of 16 without
// padding. The two zeros make the header state the true size.
std::vector<BYTE> FlatGreyBmp(RowOrder order = RowOrder::BottomUp)
{
    return GreyBmp(16, 16, [](int x, int y) { return static_cast<BYTE>(x + 16 * y); }, 0, 0, order);
}

}  // namespace

TEST(ImageCodec, RefusedHeadersNameTheirFormatAndProblem)
{
    // The reason must start with prefix and contain problem. An empty problem asks only that some
    // text follows the prefix.
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        std::string prefix;
        std::string problem;
    };
    const std::vector<BYTE> bmp = FlatGreyBmp();
    // The BMP offsets follow the order in which GreyBmp writes its header: width at 18, height at
    // 22 and, after planes and bit depth, the compression field at 30. Cutting 20 bytes from the
    // end leaves 236 of the 256 pixel bytes behind a whole header. The most negative height has no
    // positive counterpart in an int, so it tests the step that drops the sign.
    const std::vector<Case> cases = {
        // First, so a stale reason would show in the cases after it.
        {"broken GIF", Bytes("GIF87b and no more"), "GIF file: ", ""},
        {"RLE BMP", Patched32(bmp, 30, 1), "BMP file: ", "RLE"},
        {"BMP of width 0", Patched32(bmp, 18, 0), "BMP file: ", "0 x 16"},
        {"BMP of negative width", Patched32(bmp, 18, static_cast<unsigned>(-16)), "BMP file: ", "-16 x 16"},
        {"BMP of the most negative height", Patched32(bmp, 22, 0x80000000u), "BMP file: ", "2147483648"},
        {"BMP cut in its rows", std::vector<BYTE>(bmp.begin(), bmp.end() - 20), "BMP file: ", "shorter"},
        {"top-down BMP cut in its rows",
         [] {
             // Kept in a variable because both iterators must come from one vector. Two calls of
             // FlatGreyBmp would give iterators into two different buffers.
             const std::vector<BYTE> topDown = FlatGreyBmp(RowOrder::TopDown);
             return std::vector<BYTE>(topDown.begin(), topDown.end() - 20);
         }(),
         "BMP file: ", "shorter"},
        {"BMP cut in its header", std::vector<BYTE>(bmp.begin(), bmp.begin() + 26), "BMP file: ", ""},
        {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "PNG file: ", ""},
        {"JPEG start only", {0xFF, 0xD8, 0xFF}, "JPEG file: ", ""},
        {"PSD signature only", Bytes("8BPS"), "PSD file: ", ""},
        {"HDR signature only", Bytes("#?RADIANCE\n"), "HDR file: ", ""},
        {"PNM without a size", Bytes("P5\n"), "PNM file: ", ""},
        {"JPEG with an overfull Huffman table",
         {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0, 0, 0, 0, 0, 0},
         "JPEG file: ", "Huffman"},
        {"PNM with a width past the largest int", Bytes("P5\n88888888888 2\n255\n"), "PNM file: ", "too large"},
        {"16-bit PNM", Bytes("P6\n3 2\n455\n" + std::string(36, '\x7F')), "PNM file: ", "16-bit"},
        {"text", Bytes("hello, world"), "", "signature"},
    };
    for (const Case& c : cases) {
        ImageHeader header;
        std::string reason;
        EXPECT_FALSE(ProbeImage(c.file, header, reason)) << c.name;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // starts-with test.
        EXPECT_EQ(reason.rfind(c.prefix, 0), 0u) << c.name << ": " << reason;
        EXPECT_NE(reason.find(c.problem), std::string::npos) << c.name << ": " << reason;
        // Rejects a reason that names the format and then stops: "GIF file: " has 10 characters,
        // so at least 11 are needed.
        EXPECT_GT(reason.size(), c.prefix.size() + c.problem.size()) << c.name << ": " << reason;
    }
}

// Calls DecodeImage directly, so the refusal cannot rest on an earlier ProbeImage and must come
// from the decoding path itself.
TEST(ImageCodec, FilesBeyondStbAreRefusedWhenDecodedWithoutAProbe)
{
    // stb would read or write past the end of its own arrays on these.
    const std::vector<BYTE> files[] = {
        Bytes("P6\n3 2\n455\n" + std::string(36, '\x7F')),
        {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0, 0, 0, 0, 0, 0},
    };
    for (const std::vector<BYTE>& file : files) {
        for (const int channels : {1, 4}) {
            DecodedImage image;
            std::string reason;
            EXPECT_FALSE(DecodeImage(file, channels, image, reason));
            EXPECT_NE(reason.find("file: "), std::string::npos) << reason;
        }
    }
}

TEST(ImageCodec, TopDownBmpProbesAndDecodesLikeTheBottomUpOne)
{
    ImageHeader bottomUpHeader, topDownHeader;
    DecodedImage bottomUp, topDown;
    std::string reason;
    ASSERT_TRUE(ProbeImage(FlatGreyBmp(), bottomUpHeader, reason)) << reason;
    ASSERT_TRUE(ProbeImage(FlatGreyBmp(RowOrder::TopDown), topDownHeader, reason)) << reason;
    // The file stores a height of -16 to mark its row order, and the header has to report the
    // plain 16.
    EXPECT_EQ(topDownHeader.width, 16);
    EXPECT_EQ(topDownHeader.height, 16);
    EXPECT_EQ(topDownHeader.fileFormat, D3DXIFF_BMP);
    ASSERT_TRUE(DecodeImage(FlatGreyBmp(), 1, bottomUp, reason)) << reason;
    ASSERT_TRUE(DecodeImage(FlatGreyBmp(RowOrder::TopDown), 1, topDown, reason)) << reason;
    EXPECT_EQ(topDown.pixels, bottomUp.pixels);
    // Comparing the two images alone would also pass if both were upside down. Index 16 is the
    // first pixel of the second row, worth 0 + 16 * 1 = 16. In a flipped image it would come from
    // y = 14 and be 224.
    EXPECT_EQ(topDown.pixels[16], 16);
}

TEST(ImageCodec, PixelDataThatCannotBeDecodedNamesItsFormat)
{
    std::vector<BYTE> pixels(32 * 32 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i * 7);
    std::vector<BYTE> png;
    ASSERT_TRUE(EncodeImage(D3DXIFF_PNG, 32, 32, 3, pixels.data(), 32 * 3, png));
    // The header stays whole; the compressed pixels behind it do not.
    for (size_t i = 60; i < png.size() - 12; ++i)
        png[i] = static_cast<BYTE>(0xA5 ^ i);
    ImageHeader header;
    std::string reason;
    // Probing still succeeds, because the damage begins behind the header. Only decoding can
    // notice it.
    ASSERT_TRUE(ProbeImage(png, header, reason)) << reason;
    // A failure of another format just before must not show through.
    EXPECT_FALSE(ProbeImage(Bytes("GIF87b"), header, reason));
    DecodedImage image;
    // At this point reason still holds the GIF text from the call above, so the check below passes
    // only if DecodeImage replaces it.
    EXPECT_FALSE(DecodeImage(png, 4, image, reason));
    EXPECT_EQ(reason.rfind("PNG file: ", 0), 0u) << reason;
}

TEST(ImageCodec, FormatsTheLoaderDoesNotPromiseAreRefusedBeforeAnyDecoderSeesThem)
{
    const std::filesystem::path corpus = std::filesystem::path(std::getenv("TAVRUNE_SOURCE_DIR")) / "fuzz/corpus/image";
    std::ifstream in(corpus / "crash-pic-null-conversion.pic", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<BYTE> crashingPic((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty, so the size check stops the test here before
    // the wrong bytes reach the cases.
    ASSERT_EQ(crashingPic.size(), 126u);
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        // Once crashed the decoder, which converted the channels of a buffer it had failed to make.
        {"PIC that crashed", crashingPic, "PIC file: the format is not supported"},
        {"smallest GIF", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                          0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                          0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B},
         "GIF file: the format is not supported"},
        {"PSD header", Bytes("8BPS\x00\x01" + std::string(6, '\0') + "\x00\x03\x00\x00\x00\x02\x00\x00\x00\x03"),
         "PSD file: the format is not supported"},
    };
    for (const Case& c : cases) {
        ImageHeader header;
        std::string reason;
        EXPECT_FALSE(ProbeImage(c.file, header, reason)) << c.name;
        // The whole text is compared, not just its start, so a complaint about the content of the
        // file would fail: the format itself has to be the reason.
        EXPECT_EQ(reason, c.reason) << c.name;
        for (const int channels : {1, 4}) {
            DecodedImage image;
            // Cleared so that the equal text left by the probe cannot satisfy the check on the
            // decoder.
            reason.clear();
            EXPECT_FALSE(DecodeImage(c.file, channels, image, reason)) << c.name;
            EXPECT_EQ(reason, c.reason) << c.name;
        }
    }
}

TEST(ImageCodec, EverySeedOfTheFuzzCorpusLoadsAndEveryCrashFoundIsRefused)
{
    // One small file per format and layout the loader reads (see tools/make_image_seeds.cpp), and
    // each file that once crashed a decoder, named crash-*.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("TAVRUNE_SOURCE_DIR")) / "fuzz/corpus/image";
    int seeds = 0, crashes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ImageHeader header;
        DecodedImage image;
        std::string reason;
        // The file name alone decides what is expected, so a new file in the folder is tested
        // without a change here.
        if (entry.path().filename().string().rfind("crash-", 0) == 0) {
            const bool probed = ProbeImage(file, header, reason);
            // A crash file may pass the probe as long as decoding then refuses it. After a refused
            // probe the decoder is not called, and the reason is the one from the probe.
            EXPECT_FALSE(probed && DecodeImage(file, 4, image, reason)) << entry.path();
            // The leading space requires something in front of "file: ", where the name of the
            // format stands.
            EXPECT_NE(reason.find(" file: "), std::string::npos) << entry.path() << ": " << reason;
            ++crashes;
            continue;
        }
        ASSERT_TRUE(ProbeImage(file, header, reason)) << entry.path() << ": " << reason;
        ASSERT_TRUE(DecodeImage(file, 4, image, reason)) << entry.path() << ": " << reason;
        EXPECT_EQ(image.width, header.width) << entry.path();
        EXPECT_EQ(image.height, header.height) << entry.path();
        ++seeds;
    }
    // Lower bounds keep the test from passing on an empty folder. They are minimums, so adding
    // files needs no change.
    EXPECT_GE(seeds, 17);
    EXPECT_GE(crashes, 1);
}
