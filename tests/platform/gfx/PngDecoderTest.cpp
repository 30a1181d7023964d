// The PNG reader moved from stb to libspng: for every colour type, depth, transparency and
// interlace a valid file gives the very bytes stb gave, grey and RGBA alike.
#include <gtest/gtest.h>

#include <spng.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/ImageCodec.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Checks the project's PNG decoding byte for byte against stb_image, which is compiled into this
// translation unit as the reference. WritePng encodes a synthetic picture with libspng, StbPixels
// decodes it with stb, and ExpectDecodedAsStbDid compares that with what ProbeImage and
// DecodeImage return, once as one channel and once as four. One test feeds it a table of stored
// layouts, the other the PNG files found in two folders of the source tree.
struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// One row of the layout table. The combination must be legal PNG: transparency adds a tRNS chunk,
// which the format forbids for colour types that already carry alpha.
struct Layout {
    std::uint8_t colorType;
    std::uint8_t bitDepth;
    bool transparency;
    bool interlaced;
};

// Counts the samples stored in a row, not the channels after decoding, so an indexed pixel counts
// as 1 although its palette entry has three colours.
int SamplesPerPixel(std::uint8_t colorType)
{
    switch (colorType) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_INDEXED:
        return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    default:
        return 4;
    }
}

// A 13 x 7 picture of every sample value the depth allows, in a stored layout libspng writes.
std::vector<BYTE> WritePng(const Layout& layout)
{
    // With 13 pixels, rows of 1, 2 or 4-bit samples can end inside a byte, which brings the
    // padding bits into play.
    constexpr std::uint32_t kWidth = 13, kHeight = 7;
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ihdr ihdr{kWidth, kHeight, layout.bitDepth, layout.colorType, 0, 0, layout.interlaced ? std::uint8_t{1} : std::uint8_t{0}};
    // The encoder then keeps the file in memory, where spng_get_png_buffer fetches it. The checks
    // here are EXPECT because ASSERT needs a function that returns void.
    EXPECT_EQ(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), 0);
    EXPECT_EQ(spng_set_ihdr(context.get(), &ihdr), 0);
    const unsigned largest = (1u << layout.bitDepth) - 1;
    if (layout.colorType == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        // One entry for each index the depth can express, for example 16 at 4 bits, so no sample
        // points outside the palette. The casts wrap the colours at 256: entry 7 has red 259 - 256
        // = 3.
        plte.n_entries = largest + 1;
        for (unsigned i = 0; i < plte.n_entries; ++i)
            plte.entries[i] = {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                               static_cast<std::uint8_t>(i * 91), 255};
        EXPECT_EQ(spng_set_plte(context.get(), &plte), 0);
    }
    if (layout.transparency) {
        spng_trns trns{};
        // A third of the largest value is a sample the picture can contain: 5 at 4 bits, 85 at 8
        // bits. All the fields are filled in, and the colour type decides which of them count.
        trns.gray = static_cast<std::uint16_t>(largest / 3);
        trns.red = trns.green = trns.blue = static_cast<std::uint16_t>(largest / 3);
        // Only the first two palette entries get their own alpha, and the later ones stay opaque.
        // The count may not exceed the palette size.
        trns.n_type3_entries = 2;
        trns.type3_alpha[0] = 0;
        trns.type3_alpha[1] = 128;
        EXPECT_EQ(spng_set_trns(context.get(), &trns), 0);
    }
    const int samples = SamplesPerPixel(layout.colorType);
    const std::size_t rowBits = static_cast<std::size_t>(kWidth) * samples * layout.bitDepth;
    // Rounds up to whole bytes: 13 one-bit samples take (13 + 7) / 8 = 2 bytes, and 16-bit RGBA
    // takes 832 bits, or 104 bytes.
    const std::size_t rowBytes = (rowBits + 7) / 8;
    std::vector<BYTE> pixels(rowBytes * kHeight);
    unsigned value = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::size_t s = 0; s < static_cast<std::size_t>(kWidth) * samples; ++s) {
            // A fixed sequence, so each run encodes the same picture. The first value is 12345,
            // which shifts down to 771 and becomes sample 3 at 8 bits. The shift drops the lowest
            // bits, which repeat soonest, and still leaves 20 bits for 16-bit samples.
            value = (value * 2654435761u + 12345u) & 0xFFFFFFu;
            const unsigned sample = (value >> 4) % (largest + 1);
            BYTE* row = &pixels[y * rowBytes];
            if (layout.bitDepth == 16) {
                row[s * 2] = static_cast<BYTE>(sample >> 8);
                row[s * 2 + 1] = static_cast<BYTE>(sample);
            } else if (layout.bitDepth == 8) {
                row[s] = static_cast<BYTE>(sample);
            } else {
                // Small samples fill a byte from its high end. At depth 2, sample 5 starts at bit
                // 10, so it goes into byte 1 shifted left by 8 - 2 - 2 = 4. The OR relies on the
                // buffer starting as zeros.
                const std::size_t bit = s * layout.bitDepth;
                row[bit / 8] |= static_cast<BYTE>(sample << (8 - layout.bitDepth - bit % 8));
            }
        }
    }
    EXPECT_EQ(spng_encode_image(context.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    std::size_t length = 0;
    int code = 0;
    void* buffer = spng_get_png_buffer(context.get(), &length, &code);
    EXPECT_NE(buffer, nullptr) << spng_strerror(code);
    std::vector<BYTE> png(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
    // The encoder hands this buffer over to the caller, so it is freed here, after the copy and
    // apart from the context.
    std::free(buffer);
    return png;
}

// What stb gave for the file, or an empty vector when it refused it.
std::vector<BYTE> StbPixels(const std::vector<BYTE>& file, int channels, int& storedChannels)
{
    int width = 0, height = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                            &storedChannels, channels);
    if (!pixels)
        return {};
    // The size uses the requested channels, because stb has already converted the pixels, whatever
    // the file stores.
    std::vector<BYTE> copy(pixels, pixels + static_cast<std::size_t>(width) * height * channels);
    stbi_image_free(pixels);
    int infoWidth = 0, infoHeight = 0;
    // Replaces the channel count from the load with the one stb reports from its header query,
    // which is the figure ProbeImage is compared with.
    stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &infoWidth, &infoHeight, &storedChannels);
    return copy;
}

// An ASSERT leaves only this helper, so the calling loop goes on to the next picture. A file that
// stb refuses counts as a failure, so the two decoders cannot pass by both rejecting it.
void ExpectDecodedAsStbDid(const std::vector<BYTE>& file, const std::string& name)
{
    for (const int channels : {1, 4}) {
        int storedChannels = 0;
        const std::vector<BYTE> reference = StbPixels(file, channels, storedChannels);
        ASSERT_FALSE(reference.empty()) << name;
        ImageHeader header;
        DecodedImage image;
        std::string reason;
        ASSERT_TRUE(ProbeImage(file, header, reason)) << name << ": " << reason;
        EXPECT_EQ(header.channels, storedChannels) << name;
        ASSERT_TRUE(DecodeImage(file, channels, image, reason)) << name << ": " << reason;
        EXPECT_EQ(image.pixels, reference) << name << " as " << channels << " channels";
    }
}

}  // namespace

TEST(PngDecoder, EveryStoredLayoutDecodesAsStbDid)
{
    const Layout layouts[] = {
        {SPNG_COLOR_TYPE_GRAYSCALE, 1, false, false},       {SPNG_COLOR_TYPE_GRAYSCALE, 2, false, false},
        {SPNG_COLOR_TYPE_GRAYSCALE, 4, false, false},       {SPNG_COLOR_TYPE_GRAYSCALE, 8, false, false},
        {SPNG_COLOR_TYPE_GRAYSCALE, 16, false, false},      {SPNG_COLOR_TYPE_GRAYSCALE, 8, true, false},
        {SPNG_COLOR_TYPE_GRAYSCALE, 16, true, false},       {SPNG_COLOR_TYPE_GRAYSCALE, 4, true, true},
        {SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 8, false, false}, {SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 16, false, true},
        {SPNG_COLOR_TYPE_TRUECOLOR, 8, false, false},       {SPNG_COLOR_TYPE_TRUECOLOR, 16, false, false},
        {SPNG_COLOR_TYPE_TRUECOLOR, 8, true, false},        {SPNG_COLOR_TYPE_TRUECOLOR, 16, true, true},
        {SPNG_COLOR_TYPE_INDEXED, 1, false, false},         {SPNG_COLOR_TYPE_INDEXED, 2, true, false},
        {SPNG_COLOR_TYPE_INDEXED, 4, false, true},          {SPNG_COLOR_TYPE_INDEXED, 8, true, false},
        {SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, false, false}, {SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, false, true},
        {SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16, false, false},
    };
    for (const Layout& layout : layouts) {
        const std::string name = "colour type " + std::to_string(layout.colorType) + ", " +
                                 std::to_string(layout.bitDepth) + " bits" + (layout.transparency ? ", tRNS" : "") +
                                 (layout.interlaced ? ", interlaced" : "");
        ExpectDecodedAsStbDid(WritePng(layout), name);
    }
}

TEST(PngDecoder, TheShippedTexturesDecodeAsStbDid)
{
    // The environment variable must name the source tree, since both folders are resolved below
    // it.
    const std::filesystem::path root(std::getenv("TAVRUNE_SOURCE_DIR"));
    int files = 0;
    for (const std::filesystem::path& folder : {root / "media/terrain", root / "fuzz/corpus/image"}) {
        // Looks at the folder itself, not its subfolders, and the extension test below is
        // case-sensitive.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".png")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ExpectDecodedAsStbDid(file, entry.path().string());
            ++files;
        }
    }
    // Guards against a pass with nothing compared, as when the folders lose their images. Adding
    // files is fine.
    EXPECT_GE(files, 14);
}
