// stb_image, stb_image_resize and stb_image_write compiled once with static linkage, so no
// other user of stb in the program can clash with this copy.
#include "platform/gfx/ImageCodec.h"

#include <cstdint>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

D3DXIMAGE_FILEFORMAT SniffFileFormat(const std::vector<BYTE>& file)
{
    auto startsWith = [&](const char* magic) {
        const size_t length = std::strlen(magic);
        return file.size() >= length && std::memcmp(file.data(), magic, length) == 0;
    };
    if (startsWith("BM"))
        return D3DXIFF_BMP;
    if (startsWith("\x89PNG"))
        return D3DXIFF_PNG;
    if (startsWith("\xFF\xD8"))
        return D3DXIFF_JPG;
    if (startsWith("#?"))
        return D3DXIFF_HDR;
    if (startsWith("P5") || startsWith("P6"))
        return D3DXIFF_PPM;
    return D3DXIFF_TGA;
}

int AsStbSize(size_t size)
{
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

std::uint32_t ReadLittleEndian(const std::vector<BYTE>& file, size_t offset, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | file[offset + i];
    return value;
}

// stb fills missing BMP pixel rows with zeros; a file cut short must fail instead.
bool UncompressedBmpIsComplete(const std::vector<BYTE>& file)
{
    constexpr size_t kHeadersEnd = 14 + 16;
    if (file.size() < kHeadersEnd)
        return false;
    const std::uint32_t compression = ReadLittleEndian(file, 30, 4);
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    if (compression != kRgb && compression != kBitFields)
        return true;
    const unsigned long long pixelOffset = ReadLittleEndian(file, 10, 4);
    const long long width = static_cast<std::int32_t>(ReadLittleEndian(file, 18, 4));
    const long long height = static_cast<std::int32_t>(ReadLittleEndian(file, 22, 4));
    const unsigned long long bitsPerPixel = ReadLittleEndian(file, 28, 2);
    const unsigned long long rowBytes = (static_cast<unsigned long long>(width < 0 ? -width : width) * bitsPerPixel + 31) / 32 * 4;
    const unsigned long long rows = static_cast<unsigned long long>(height < 0 ? -height : height);
    return pixelOffset + rowBytes * rows <= file.size();
}

void AppendToVector(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<BYTE>*>(context);
    const BYTE* bytes = static_cast<const BYTE*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool ProbeImage(const std::vector<BYTE>& file, ImageHeader& header, std::string& reason)
{
    if (file.empty()) {
        reason = "the file is empty";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(file.data(), AsStbSize(file.size()), &width, &height, &channels) || width <= 0 ||
        height <= 0) {
        reason = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
        return false;
    }
    header = {width, height, channels, SniffFileFormat(file)};
    if (header.fileFormat == D3DXIFF_BMP && !UncompressedBmpIsComplete(file)) {
        reason = "the file is shorter than its header says";
        return false;
    }
    return true;
}

bool DecodeImage(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& reason)
{
    int width = 0, height = 0, inFile = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), AsStbSize(file.size()), &width, &height, &inFile, channels);
    if (!pixels) {
        reason = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * channels);
    stbi_image_free(pixels);
    return true;
}

DecodedImage ResizeImage(const DecodedImage& image, int width, int height, ResizeFilter filter)
{
    DecodedImage out{width, height, image.channels, {}};
    out.pixels.resize(static_cast<size_t>(width) * height * image.channels);
    if (filter == ResizeFilter::Point) {
        for (int y = 0; y < height; ++y) {
            const int sy = static_cast<int>((static_cast<long long>(y) * image.height) / height);
            for (int x = 0; x < width; ++x) {
                const int sx = static_cast<int>((static_cast<long long>(x) * image.width) / width);
                std::memcpy(&out.pixels[(static_cast<size_t>(y) * width + x) * image.channels],
                            &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * image.channels],
                            image.channels);
            }
        }
        return out;
    }
    const stbir_filter stbFilter = filter == ResizeFilter::Box ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
    stbir_resize_uint8_generic(image.pixels.data(), image.width, image.height, image.width * image.channels,
                               out.pixels.data(), width, height, width * image.channels, image.channels,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, stbFilter, STBIR_COLORSPACE_LINEAR,
                               nullptr);
    return out;
}

bool EncodeImage(D3DXIMAGE_FILEFORMAT format, int width, int height, int channels, const BYTE* pixels, int stride,
                 std::vector<BYTE>& file)
{
    // The formats without a stride argument want tightly packed rows.
    std::vector<BYTE> packed;
    const BYTE* rows = pixels;
    if (format != D3DXIFF_PNG && stride != width * channels) {
        packed.resize(static_cast<size_t>(width) * height * channels);
        for (int y = 0; y < height; ++y)
            std::memcpy(&packed[static_cast<size_t>(y) * width * channels], pixels + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(width) * channels);
        rows = packed.data();
    }
    file.clear();
    switch (format) {
    case D3DXIFF_PNG:
        return stbi_write_png_to_func(AppendToVector, &file, width, height, channels, pixels, stride) != 0;
    case D3DXIFF_BMP:
        return stbi_write_bmp_to_func(AppendToVector, &file, width, height, channels, rows) != 0;
    case D3DXIFF_TGA:
        return stbi_write_tga_to_func(AppendToVector, &file, width, height, channels, rows) != 0;
    case D3DXIFF_JPG:
        return stbi_write_jpg_to_func(AppendToVector, &file, width, height, channels, rows, 95) != 0;
    default:
        return false;
    }
}
