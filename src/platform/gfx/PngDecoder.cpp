// The PNG half of the image codec. Everything else about image files stays in ImageCodec.cpp.
#include "platform/gfx/PngDecoder.h"

#include <spng.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// stb's own limit on a side, so the loader's size checks see what they saw before.
constexpr std::uint32_t kMaxSide = 1u << 24;
// Text and other ancillary chunks are never used; a file must not make us hold gigabytes of them.
constexpr std::size_t kMaxChunkBytes = 64u << 20;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

Context OpenDecoder(const std::vector<BYTE>& file, int& code)
{
    Context context(spng_ctx_new(0));
    if (!context) {
        code = SPNG_EMEM;
        return context;
    }
    code = spng_set_image_limits(context.get(), kMaxSide, kMaxSide);
    if (code == 0)
        code = spng_set_chunk_limits(context.get(), kMaxChunkBytes, kMaxChunkBytes);
    if (code == 0)
        code = spng_set_png_buffer(context.get(), file.data(), file.size());
    return context;
}

int StoredChannels(spng_ctx* context, const spng_ihdr& ihdr)
{
    switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    case SPNG_COLOR_TYPE_INDEXED: {
        spng_trns trns;
        return spng_get_trns(context, &trns) == 0 ? 4 : 3;
    }
    default:
        return 4;
    }
}

// stb's luma: the same integer weights, so grey textures keep their exact values.
unsigned Luma(const unsigned* rgba)
{
    return (rgba[0] * 77 + rgba[1] * 150 + rgba[2] * 29) >> 8;
}

}  // namespace

bool ProbePng(const std::vector<BYTE>& file, ImageHeader& header, std::string& problem)
{
    int code = 0;
    Context context = OpenDecoder(file, code);
    spng_ihdr ihdr{};
    if (code == 0)
        code = spng_get_ihdr(context.get(), &ihdr);
    if (code != 0) {
        problem = spng_strerror(code);
        return false;
    }
    header = {static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), StoredChannels(context.get(), ihdr),
              D3DXIFF_PNG};
    return true;
}

bool DecodePng(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& problem)
{
    int code = 0;
    Context context = OpenDecoder(file, code);
    spng_ihdr ihdr{};
    if (code == 0)
        code = spng_get_ihdr(context.get(), &ihdr);
    // stb makes grey from 16-bit colour before it drops the low bytes; so must we, to match it.
    const bool wide = ihdr.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    std::size_t size = 0;
    if (code == 0)
        code = spng_decoded_image_size(context.get(), format, &size);
    std::vector<BYTE> decoded;
    if (code == 0) {
        decoded.resize(size);
        code = spng_decode_image(context.get(), decoded.data(), decoded.size(), format, SPNG_DECODE_TRNS);
    }
    // The pixels can be whole before the last image chunk's checksum is read; a file cut there
    // is still a cut file.
    if (code == 0)
        code = spng_decode_chunks(context.get());
    if (code != 0) {
        problem = spng_strerror(code);
        return false;
    }
    image.width = static_cast<int>(ihdr.width);
    image.height = static_cast<int>(ihdr.height);
    image.channels = channels;
    const std::size_t texels = static_cast<std::size_t>(image.width) * image.height;
    if (!wide && channels == 4) {
        image.pixels = std::move(decoded);
        return true;
    }
    image.pixels.resize(texels * channels);
    for (std::size_t i = 0; i < texels; ++i) {
        unsigned rgba[4];
        for (int c = 0; c < 4; ++c) {
            if (wide) {
                std::uint16_t sample;
                std::memcpy(&sample, &decoded[(i * 4 + c) * 2], sizeof sample);
                rgba[c] = sample;
            } else {
                rgba[c] = decoded[i * 4 + c];
            }
        }
        const int shift = wide ? 8 : 0;
        if (channels == 1) {
            image.pixels[i] = static_cast<BYTE>(Luma(rgba) >> shift);
            continue;
        }
        for (int c = 0; c < 4; ++c)
            image.pixels[i * 4 + c] = static_cast<BYTE>(rgba[c] >> shift);
    }
    return true;
}
