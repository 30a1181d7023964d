// The JPEG half of the image codec. libjpeg reports a fatal error by calling error_exit, which
// must not return; it jumps back to the set-up in Decompress, whose frame holds nothing that
// needs a destructor, so the jump skips no clean-up.
#include "platform/gfx/JpegDecoder.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <new>

namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void LeaveOnError(j_common_ptr info)
{
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
    info->err->format_message(info, trap->message);
    std::longjmp(trap->jump, 1);
}

void KeepQuiet(j_common_ptr) {}

// stb's mix of ink and black, kept so CMYK files look as they did.
BYTE InkTimesBlack(unsigned ink, unsigned black)
{
    const unsigned t = ink * black + 128;
    return static_cast<BYTE>((t + (t >> 8)) >> 8);
}

BYTE Luma(const BYTE* rgb)
{
    return static_cast<BYTE>((rgb[0] * 77 + rgb[1] * 150 + rgb[2] * 29) >> 8);
}

enum class Want { Header, Pixels };

// Everything that can jump lives here, over plain data only. `out` is sized by the caller once the
// header is known, through `size`; rows arrive in the library's output space.
bool Decompress(const std::vector<BYTE>& file, Want want, int channels, ImageHeader& header, std::vector<BYTE>& out,
                std::string& problem)
{
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = LeaveOnError;
    trap.manager.output_message = KeepQuiet;
    if (setjmp(trap.jump)) {
        problem = trap.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    header = {static_cast<int>(info.image_width), static_cast<int>(info.image_height),
              info.num_components == 1 ? 1 : 3, D3DXIFF_JPG};
    if (want == Want::Header) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    const bool inked = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inked ? JCS_CMYK : channels == 1 ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * info.output_components;
    try {
        out.resize(rowBytes * info.output_height);
    } catch (const std::bad_alloc&) {
        problem = "outofmem";
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out[info.output_scanline * rowBytes];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool ProbeJpeg(const std::vector<BYTE>& file, ImageHeader& header, std::string& problem)
{
    std::vector<BYTE> unused;
    return Decompress(file, Want::Header, 0, header, unused, problem);
}

bool DecodeJpeg(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& problem)
{
    ImageHeader header;
    std::vector<BYTE> decoded;
    if (!Decompress(file, Want::Pixels, channels, header, decoded, problem))
        return false;
    image.width = header.width;
    image.height = header.height;
    image.channels = channels;
    const std::size_t texels = static_cast<std::size_t>(header.width) * header.height;
    if (decoded.size() == texels * channels) {
        image.pixels = std::move(decoded);
        return true;
    }
    // Ink: four samples a texel whatever was asked.
    image.pixels.resize(texels * channels);
    for (std::size_t i = 0; i < texels; ++i) {
        const BYTE* cmyk = &decoded[i * 4];
        const BYTE rgb[3] = {InkTimesBlack(cmyk[0], cmyk[3]), InkTimesBlack(cmyk[1], cmyk[3]),
                             InkTimesBlack(cmyk[2], cmyk[3])};
        if (channels == 1) {
            image.pixels[i] = Luma(rgb);
            continue;
        }
        BYTE* texel = &image.pixels[i * 4];
        texel[0] = rgb[0];
        texel[1] = rgb[1];
        texel[2] = rgb[2];
        texel[3] = 255;
    }
    return true;
}
