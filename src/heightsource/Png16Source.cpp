// 16-bit grey PNG through libspng, which checks every chunk, length and CRC before trusting it.
// The grey sample is taken whole (0 .. 65535); with an alpha channel, the alpha is ignored.
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "heightsource/SourceReaders.h"

namespace {

// 64 MiB, given to libspng below both as the largest single chunk and as the most chunk data it
// may keep in memory.
constexpr std::size_t kMaxChunkBytes = 64u << 20;
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Ties spng_ctx_free to the unique_ptr, so each early return in ReadPng16 releases the context
// without a call of its own.
struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

std::string Why(int code)
{
    return std::string("not a PNG libspng reads (") + spng_strerror(code) + ")";
}

}  // namespace

// Judges by the header bytes alone, without a libspng context, so true promises nothing about the
// rest of the file; ReadPng16 tests the format again on the parsed header. The length test has to
// come first, as it keeps the comparison and both indexes inside the buffer.
bool IsPng16(const Bytes& bytes)
{
    // Signature, IHDR length and name, width, height, then bit depth (24) and colour type (25).
    if (bytes.size() < 26 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return false;
    return bytes[24] == 16 && (bytes[25] == SPNG_COLOR_TYPE_GRAYSCALE || bytes[25] == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA);
}

bool ReadPng16(const Bytes& bytes, HeightSource& source, std::string& reason)
{
    Context context(spng_ctx_new(0));
    if (!context) {
        reason = "out of memory";
        return false;
    }
    // The limits go in before the header is parsed, so an oversized image is refused before any
    // pixel memory is sized from it. Each later step runs only while code is 0, which leaves the
    // first failure as the one reported.
    int code = spng_set_image_limits(context.get(), kMaxSourceSide, kMaxSourceSide);
    if (code == 0)
        code = spng_set_chunk_limits(context.get(), kMaxChunkBytes, kMaxChunkBytes);
    if (code == 0)
        code = spng_set_png_buffer(context.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    if (code == 0)
        code = spng_get_ihdr(context.get(), &ihdr);
    if (code == SPNG_EWIDTH || code == SPNG_EHEIGHT || code == SPNG_EUSER_WIDTH || code == SPNG_EUSER_HEIGHT) {
        reason = "its header names a size beyond " + std::to_string(kMaxSourceSide) + " x " +
                 std::to_string(kMaxSourceSide);
        return false;
    }
    if (code != 0) {
        reason = Why(code);
        return false;
    }
    if (ihdr.bit_depth != 16 ||
        (ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE && ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA)) {
        reason = "not a 16-bit grey PNG";
        return false;
    }
    if (ihdr.width < 2 || ihdr.height < 2) {
        reason = "its image is smaller than 2 x 2";
        return false;
    }
    const int channels = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ? 1 : 2;
    std::size_t size = 0;
    code = spng_decoded_image_size(context.get(), SPNG_FMT_RAW, &size);
    // Two bytes per sample: 1025 x 1025 grey is 2,101,250 bytes, with alpha 4,202,500. Widening
    // the width first keeps the product out of 32-bit arithmetic. The loop below indexes raw by
    // this layout, so any other size must be refused here.
    const std::size_t expected = static_cast<std::size_t>(ihdr.width) * ihdr.height * channels * 2;
    if (code != 0 || size != expected) {
        reason = code != 0 ? Why(code) : "its decoded size does not match its header";
        return false;
    }
    Bytes raw(size);
    code = spng_decode_image(context.get(), raw.data(), raw.size(), SPNG_FMT_RAW, 0);
    if (code != 0) {
        reason = Why(code);
        return false;
    }
    // The source is first written here, after decoding succeeded, so a refused file leaves it as
    // it was.
    HeightGrid& grid = source.grid;
    grid.width = static_cast<int>(ihdr.width);
    grid.height = static_cast<int>(ihdr.height);
    grid.values.resize(static_cast<std::size_t>(grid.width) * grid.height);
    // SPNG_FMT_RAW keeps the file's big-endian samples.
    for (std::size_t i = 0; i < grid.values.size(); ++i) {
        // Grey comes first in its pixel and the step jumps over the alpha: with two channels,
        // pixel 3 starts at byte 12. Bytes 0x12 0x34 give 0x1234, or 4660.
        const unsigned char* sample = &raw[i * channels * 2];
        grid.values[i] = static_cast<float>(sample[0] << 8 | sample[1]);
    }
    // The range is the format's, not the image's: a picture holding only 1000 to 2000 stays low in
    // the range and is not stretched to full height.
    source.low = 0.0f;
    source.high = 65535.0f;
    source.unit = "16-bit steps";
    return true;
}
