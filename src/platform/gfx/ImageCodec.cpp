// stb_image, stb_image_resize and stb_image_write compiled once with static linkage, so no
// other user of stb in the program can clash with this copy. Being the one place stb is compiled,
// this file may also reach its per-format header readers and its failure global. PNG goes to
// libspng (PngDecoder), JPEG to libjpeg-turbo (JpegDecoder); stb's GIF, PSD and PIC readers are
// not compiled at all, so no file can reach code the texture loader never promised to read.
#include "platform/gfx/ImageCodec.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_PNG
#define STBI_NO_JPEG
#define STBI_NO_GIF
#define STBI_NO_PSD
#define STBI_NO_PIC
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

#include "platform/gfx/BmpHeader.h"
#include "platform/gfx/JpegDecoder.h"
#include "platform/gfx/NetpbmHeader.h"
#include "platform/gfx/PngDecoder.h"

namespace {

// The formats told apart by their first bytes as stb's own tests tell them; GIF, PSD and PIC only
// to name them in a refusal. TGA has no signature: it is what a file that bears none of the
// others' can only be.
enum class Kind { Bmp, Png, Jpeg, Gif, Psd, Pic, Pnm, Hdr, Tga };

bool StartsWith(const std::vector<BYTE>& file, const char* magic)
{
    const size_t length = std::strlen(magic);
    return file.size() >= length && std::memcmp(file.data(), magic, length) == 0;
}

Kind SniffKind(const std::vector<BYTE>& file)
{
    if (StartsWith(file, "BM"))
        return Kind::Bmp;
    if (StartsWith(file, "\x89PNG"))
        return Kind::Png;
    // A JPEG marker may follow any number of fill bytes.
    size_t fill = 0;
    while (fill < file.size() && file[fill] == 0xFF)
        ++fill;
    if (fill > 0 && fill < file.size() && file[fill] == 0xD8)
        return Kind::Jpeg;
    if (StartsWith(file, "GIF8"))
        return Kind::Gif;
    if (StartsWith(file, "8BPS"))
        return Kind::Psd;
    if (StartsWith(file, "\x53\x80\xF6\x34"))
        return Kind::Pic;
    if (StartsWith(file, "P5") || StartsWith(file, "P6"))
        return Kind::Pnm;
    if (StartsWith(file, "#?"))
        return Kind::Hdr;
    return Kind::Tga;
}

const char* NameOf(Kind kind)
{
    static constexpr const char* kNames[] = {"BMP", "PNG", "JPEG", "GIF", "PSD", "PIC", "PNM", "HDR", "TGA"};
    return kNames[static_cast<int>(kind)];
}

// Only for the formats that are read.
D3DXIMAGE_FILEFORMAT FileFormatOf(Kind kind)
{
    switch (kind) {
    case Kind::Bmp:
        return D3DXIFF_BMP;
    case Kind::Png:
        return D3DXIFF_PNG;
    case Kind::Jpeg:
        return D3DXIFF_JPG;
    case Kind::Pnm:
        return D3DXIFF_PPM;
    case Kind::Hdr:
        return D3DXIFF_HDR;
    default:
        return D3DXIFF_TGA;
    }
}

int AsStbSize(size_t size)
{
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

// The formats read by a library of their own rather than by stb.
struct LibraryReader {
    bool (*probe)(const std::vector<BYTE>&, ImageHeader&, std::string&);
    bool (*decode)(const std::vector<BYTE>&, int, DecodedImage&, std::string&);
};

const LibraryReader* LibraryReaderOf(Kind kind)
{
    static constexpr LibraryReader kPng{ProbePng, DecodePng}, kJpeg{ProbeJpeg, DecodeJpeg};
    return kind == Kind::Png ? &kPng : kind == Kind::Jpeg ? &kJpeg : nullptr;
}

bool RefusedAsUnsupported(Kind kind, std::string& reason)
{
    if (kind != Kind::Gif && kind != Kind::Psd && kind != Kind::Pic)
        return false;
    reason = std::string(NameOf(kind)) + " file: the format is not supported";
    return true;
}

// stb keeps its last failure in a global that no success clears, and its header probe tries
// every format in turn, so after a failure it names whichever format was tried last. This asks
// the reader of the file's own format alone, afresh.
const char* HeaderFailure(Kind kind, const std::vector<BYTE>& file)
{
    stbi__context context;
    stbi__start_mem(&context, file.data(), AsStbSize(file.size()));
    stbi__g_failure_reason = nullptr;
    int width = 0, height = 0, channels = 0;
    switch (kind) {
    case Kind::Bmp:
        stbi__bmp_info(&context, &width, &height, &channels);
        break;
    case Kind::Pnm:
        stbi__pnm_info(&context, &width, &height, &channels);
        break;
    case Kind::Hdr:
        stbi__hdr_info(&context, &width, &height, &channels);
        break;
    default:
        stbi__tga_info(&context, &width, &height, &channels);
        break;
    }
    return stbi__g_failure_reason;
}

// `problem` is stb's own short word for it; null or empty when stb gave none.
std::string Refusal(Kind kind, const char* problem)
{
    const bool known = problem && *problem && std::strcmp(problem, "unknown image type") != 0;
    if (kind == Kind::Tga && !known)
        return "no known image signature and no readable TGA header";
    std::string reason = std::string(NameOf(kind)) + " file: ";
    if (!known)
        return reason + "it cannot be decoded";
    if (std::strcmp(problem, "outofmem") == 0)
        return reason + "out of memory";
    if (std::strcmp(problem, "too large") == 0)
        return reason + "the image is too large to decode";
    return reason + "corrupt or of a kind not supported (" + problem + ")";
}

// Files that stb 2.27 mishandles: a PNM whose header numbers overflow its int, or with 16-bit
// samples, whose channels it converts as if they were bytes, reading past the end of its buffer
// (and whose samples it cuts to their low byte). The refusal, or null.
const char* BeyondStb(Kind kind, const std::vector<BYTE>& file)
{
    constexpr long long kLargestByteSample = 255, kLargestSample = 65535;
    long long numbers[3];
    if (kind == Kind::Pnm && !ReadNetpbmNumbers(file, numbers))
        return "PNM file: a number in the header is too large";
    if (kind == Kind::Pnm && numbers[2] > kLargestByteSample && numbers[2] <= kLargestSample)
        return "PNM file: 16-bit samples are not supported";
    return nullptr;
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
    const Kind kind = SniffKind(file);
    if (RefusedAsUnsupported(kind, reason))
        return false;
    if (const LibraryReader* reader = LibraryReaderOf(kind)) {
        std::string problem;
        if (!reader->probe(file, header, problem)) {
            reason = Refusal(kind, problem.c_str());
            return false;
        }
        return true;
    }
    if (const char* refusal = BeyondStb(kind, file)) {
        reason = refusal;
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(file.data(), AsStbSize(file.size()), &width, &height, &channels)) {
        reason = Refusal(kind, HeaderFailure(kind, file));
        return false;
    }
    long long storedWidth = width, storedHeight = height;
    BmpHeader bmp;
    if (kind == Kind::Bmp) {
        if (!ReadBmpHeader(file, bmp)) {
            reason = "BMP file: the header is cut short";
            return false;
        }
        storedWidth = bmp.width;
        storedHeight = bmp.height;
    }
    // A BMP stored top row first says so with a negative height.
    const long long rows = kind == Kind::Bmp && storedHeight < 0 ? -storedHeight : storedHeight;
    if (storedWidth <= 0 || rows <= 0 || storedWidth > INT_MAX || rows > INT_MAX) {
        reason = std::string(NameOf(kind)) + " file: the header gives a size of " + std::to_string(storedWidth) +
                 " x " + std::to_string(storedHeight);
        return false;
    }
    if (kind == Kind::Bmp && !BmpRowsComplete(file, bmp)) {
        reason = "BMP file: the file is shorter than its header says";
        return false;
    }
    header = {static_cast<int>(storedWidth), static_cast<int>(rows), channels, FileFormatOf(kind)};
    return true;
}

bool DecodeImage(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& reason)
{
    const Kind kind = SniffKind(file);
    if (RefusedAsUnsupported(kind, reason))
        return false;
    if (const LibraryReader* reader = LibraryReaderOf(kind)) {
        std::string problem;
        if (!reader->decode(file, channels, image, problem)) {
            reason = Refusal(kind, problem.c_str());
            return false;
        }
        return true;
    }
    if (const char* refusal = BeyondStb(kind, file)) {
        reason = refusal;
        return false;
    }
    int width = 0, height = 0, inFile = 0;
    stbi__g_failure_reason = nullptr;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), AsStbSize(file.size()), &width, &height, &inFile, channels);
    if (!pixels) {
        reason = Refusal(kind, stbi__g_failure_reason);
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
