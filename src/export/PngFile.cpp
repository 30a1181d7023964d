// libspng in encoder mode, writing to its own buffer. Every spng call is checked: a refused
// image is a failed export with spng's reason, never a broken file.
#include "export/PngFile.h"

#include <cstdlib>
#include <memory>

#include <spng.h>


namespace {

// Lets unique_ptr release the encoder context, so each early return in Encode frees it without a
// call of its own.
struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

bool Encode(const spng_ihdr& header, const void* data, std::size_t size, std::vector<unsigned char>& png,
            std::string& error)
{
    // Emptied first, so a failure further down leaves no stale bytes in `png`. A size refused by
    // SizeIsValid returns before this and leaves the caller's vector as it was.
    png.clear();
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        error = "cannot start the PNG encoder";
        return false;
    }
    // spng_set_ihdr takes a non-const pointer, hence the copy of the const header. Each later step
    // runs only while `code` is 0, so the message below names the first call that failed.
    spng_ihdr ihdr = header;
    int code = spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    if (code == 0)
        code = spng_set_ihdr(context.get(), &ihdr);
    // 16-bit samples go in in the machine's byte order; spng turns them big-endian for the file.
    if (code == 0)
        code = spng_encode_image(context.get(), data, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (code != 0) {
        error = std::string("PNG encoding failed: ") + spng_strerror(code);
        return false;
    }
    std::size_t length = 0;
    // On success the buffer passes to the caller: the context no longer frees it, which is why it
    // is released with std::free once copied.
    void* buffer = spng_get_png_buffer(context.get(), &length, &code);
    if (!buffer) {
        error = std::string("PNG encoding failed: ") + spng_strerror(code);
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    png.assign(bytes, bytes + length);
    std::free(buffer);
    return true;
}

// The fields not set here stay 0, which in PNG means deflate compression, the standard filter
// method and no interlacing.
spng_ihdr Header(int width, int height, int bitDepth, spng_color_type colorType)
{
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = static_cast<std::uint8_t>(bitDepth);
    header.color_type = static_cast<std::uint8_t>(colorType);
    return header;
}

// `samples` counts values, not bytes: a 4 x 2 RGB image needs 4 * 2 * 3 = 24. The sign test comes
// first, since a negative side cast to size_t would become a huge number.
bool SizeIsValid(int width, int height, std::size_t samples, std::size_t expectedPerPixel, std::string& error)
{
    if (width <= 0 || height <= 0 ||
        samples != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * expectedPerPixel) {
        error = "PNG encoding failed: the image is empty or its size does not match its pixels";
        return false;
    }
    return true;
}

}  // namespace

bool EncodePng(const Image8& image, std::vector<unsigned char>& png, std::string& error)
{
    spng_color_type type;
    switch (image.channels) {
    case 1: type = SPNG_COLOR_TYPE_GRAYSCALE; break;
    case 3: type = SPNG_COLOR_TYPE_TRUECOLOR; break;
    case 4: type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA; break;
    default: error = "PNG encoding failed: images have 1, 3 or 4 channels"; return false;
    }
    if (!SizeIsValid(image.width, image.height, image.pixels.size(), static_cast<std::size_t>(image.channels), error))
        return false;
    return Encode(Header(image.width, image.height, 8, type), image.pixels.data(), image.pixels.size(), png, error);
}

bool EncodeGrey16Png(int width, int height, const std::vector<std::uint16_t>& samples, std::vector<unsigned char>& png,
                     std::string& error)
{
    if (!SizeIsValid(width, height, samples.size(), 1, error))
        return false;
    // The size goes to spng in bytes: 3 x 2 samples pass the check as 6 and are handed over as 12.
    return Encode(Header(width, height, 16, SPNG_COLOR_TYPE_GRAYSCALE), samples.data(),
                  samples.size() * sizeof(std::uint16_t), png, error);
}
