// Writes the seed corpus of the image-file fuzz harness: a tiny picture in each format and layout
// the loader reads (BMP bottom-up, top-down, palettised and OS/2; PNG; JPEG; TGA raw and
// run-length; PNM; HDR). Deterministic. Usage:
//   make_image_seeds [output folder, default "fuzz/corpus/image"]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds each seed in memory from one small computed picture and then saves them all. Picture
// supplies the texels; Written, Png, Jpeg, Tga and Hdr pass them to stb, which hands the encoded
// bytes back through Collect. PalettisedBmp, Os2Bmp and Pnm lay out their files by hand with
// Append and AppendText, and TopDown rearranges a BMP that stb has written. The list in main pairs
// each file name with its bytes.
constexpr int kWidth = 3;
// Two rows are the fewest that can reveal a flipped row order, and three texels across give BMP
// rows of 3 or 9 bytes that need padding.
constexpr int kHeight = 2;

void Append(Bytes& out, unsigned value, int bytes, bool bigEndian = false)
{
    // Takes one byte per turn, lowest first unless bigEndian is set: 1078 in 4 bytes becomes 36 04
    // 00 00 in hex.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * (bigEndian ? bytes - 1 - i : i))));
}

void AppendText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// Row-major, top row first, `channels` bytes a texel.
Bytes Picture(int channels)
{
    Bytes pixels;
    // Sums above 255 wrap in the cast: x 2, y 1, c 2 gives 297 and is stored as 41.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(static_cast<unsigned char>(40 * x + 90 * y + 60 * c + 7));
    return pixels;
}

void Collect(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    // stb may deliver one file in several pieces, so each call appends to what is there.
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

Bytes Written(int (*write)(stbi_write_func*, void*, int, int, int, const void*), int channels)
{
    Bytes file;
    const Bytes pixels = Picture(channels);
    // Fits the stb writers that take no extra argument, here BMP and TGA. The return value is not
    // needed: a writer that delivers nothing leaves the file empty, which Save reports as a
    // failure.
    write(Collect, &file, kWidth, kHeight, channels, pixels.data());
    return file;
}

Bytes Png(int channels)
{
    Bytes file;
    const Bytes pixels = Picture(channels);
    stbi_write_png_to_func(Collect, &file, kWidth, kHeight, channels, pixels.data(), kWidth * channels);
    return file;
}

Bytes Jpeg(int channels)
{
    Bytes file;
    const Bytes pixels = Picture(channels);
    stbi_write_jpg_to_func(Collect, &file, kWidth, kHeight, channels, pixels.data(), 90);
    return file;
}

Bytes Tga(int channels, bool runLength)
{
    // This is a global switch in stb, so it is set on each call and the order of the TGA seeds
    // does not matter.
    stbi_write_tga_with_rle = runLength ? 1 : 0;
    return Written(stbi_write_tga_to_func, channels);
}

Bytes Hdr()
{
    Bytes file;
    std::vector<float> pixels;
    // Dividing by 64 yields values above 1, which this format can hold: 237 becomes about 3.7.
    for (unsigned char value : Picture(3))
        pixels.push_back(value / 64.0f);
    stbi_write_hdr_to_func(Collect, &file, kWidth, kHeight, 3, pixels.data());
    return file;
}

// stb writes 24-bit BMPs bottom-up behind a 54-byte header; the same rows top row first, with
// the negative height that says so.
Bytes TopDown(const Bytes& bottomUp)
{
    constexpr size_t kPixelOffset = 54;
    // Derived from the file size so that row padding is included: (78 - 54) / 2 = 12 bytes for 9
    // bytes of texels.
    const size_t rowBytes = (bottomUp.size() - kPixelOffset) / kHeight;
    Bytes file(bottomUp.begin(), bottomUp.begin() + kPixelOffset);
    // The last stored row is the top of the picture, so copying the rows in reverse puts it first.
    // Padding moves with its row.
    for (int row = kHeight - 1; row >= 0; --row)
        file.insert(file.end(), bottomUp.begin() + kPixelOffset + row * rowBytes,
                    bottomUp.begin() + kPixelOffset + (row + 1) * rowBytes);
    // The height field starts at byte 22, after the 14-byte file header and 8 bytes of the info
    // header. -2 is stored as FE FF FF FF.
    const unsigned negativeHeight = static_cast<unsigned>(-kHeight);
    for (int i = 0; i < 4; ++i)
        file[22 + i] = static_cast<unsigned char>(negativeHeight >> (8 * i));
    return file;
}

// 8 bits a texel through a 256-entry grey palette, as paint programs save grey pictures.
Bytes PalettisedBmp(bool topDown)
{
    const unsigned rowBytes = (kWidth + 3) & ~3u;
    // File header, info header and palette come before the texels: 14 + 40 + 1024 = 1078.
    const unsigned pixelOffset = 14 + 40 + 256 * 4;
    Bytes file;
    AppendText(file, "BM");
    Append(file, pixelOffset + rowBytes * kHeight, 4);
    Append(file, 0, 4);
    Append(file, pixelOffset, 4);
    Append(file, 40, 4);
    Append(file, kWidth, 4);
    Append(file, static_cast<unsigned>(topDown ? -kHeight : kHeight), 4);
    Append(file, 1, 2);
    Append(file, 8, 2);
    Append(file, 0, 4);
    Append(file, rowBytes * kHeight, 4);
    Append(file, 2835, 4);
    Append(file, 2835, 4);
    Append(file, 256, 4);
    Append(file, 0, 4);
    // Repeats the index in blue, green and red and leaves the fourth byte 0, so a texel's value is
    // its own grey level.
    for (unsigned i = 0; i < 256; ++i)
        Append(file, i | (i << 8) | (i << 16), 4);
    const Bytes grey = Picture(1);
    for (int row = 0; row < kHeight; ++row) {
        // Must agree with the sign of the height written above, or the picture would read upside
        // down.
        const int y = topDown ? row : kHeight - 1 - row;
        for (unsigned x = 0; x < rowBytes; ++x)
            file.push_back(x < kWidth ? grey[static_cast<size_t>(y * kWidth) + x] : 0);
    }
    return file;
}

// The 12-byte OS/2 header with 16-bit sizes, 24 bits a texel, bottom-up.
Bytes Os2Bmp()
{
    const unsigned rowBytes = (kWidth * 3 + 3) & ~3u;
    Bytes file;
    AppendText(file, "BM");
    Append(file, 26 + rowBytes * kHeight, 4);
    Append(file, 0, 4);
    Append(file, 26, 4);
    Append(file, 12, 4);
    Append(file, kWidth, 2);
    Append(file, kHeight, 2);
    Append(file, 1, 2);
    Append(file, 24, 2);
    const Bytes rgb = Picture(3);
    for (int y = kHeight - 1; y >= 0; --y) {
        for (unsigned x = 0; x < rowBytes; ++x) {
            // BMP stores blue first, so the channel order is reversed: x = 3 reads channel 2 of
            // texel 1. From x = 9 on, texel is 3 and the byte is padding.
            const unsigned texel = x / 3, channel = 2 - x % 3;
            file.push_back(texel < kWidth ? rgb[(static_cast<size_t>(y) * kWidth + texel) * 3 + channel] : 0);
        }
    }
    return file;
}

Bytes Pnm(int channels)
{
    Bytes file;
    // P5 marks binary grey and P6 binary RGB. One newline after the maximum value ends the header,
    // and the rows follow without padding.
    AppendText(file, std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(kWidth) + " " +
                         std::to_string(kHeight) + "\n255\n");
    const Bytes pixels = Picture(channels);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

bool Save(const std::filesystem::path& path, const Bytes& file)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // An empty file counts as a failure, so an encoder that produced nothing is noticed here.
    const bool written = !file.empty() && out.write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
    std::printf("%s %s\n", written ? "wrote" : "FAILED to write", path.string().c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : "fuzz/corpus/image";
    // A folder that already exists is no error; a failure to create it throws and ends the
    // program.
    std::filesystem::create_directories(folder);
    const Bytes bottomUp = Written(stbi_write_bmp_to_func, 3);
    const std::pair<const char*, Bytes> seeds[] = {
        {"rgb.bmp", bottomUp},
        {"rgb-top-down.bmp", TopDown(bottomUp)},
        {"rgba.bmp", Written(stbi_write_bmp_to_func, 4)},
        {"grey.bmp", PalettisedBmp(false)},
        {"grey-top-down.bmp", PalettisedBmp(true)},
        {"os2.bmp", Os2Bmp()},
        {"grey.png", Png(1)},
        {"rgb.png", Png(3)},
        {"rgba.png", Png(4)},
        {"rgb.jpg", Jpeg(3)},
        {"grey.jpg", Jpeg(1)},
        {"rgb.tga", Tga(3, false)},
        {"rgba-rle.tga", Tga(4, true)},
        {"grey.tga", Tga(1, false)},
        {"grey.pgm", Pnm(1)},
        {"rgb.ppm", Pnm(3)},
        {"rgb.hdr", Hdr()},
    };
    bool ok = true;
    // Save stands to the left of && so that the remaining seeds are still written after one fails.
    for (const auto& [name, file] : seeds)
        ok = Save(folder / name, file) && ok;
    return ok ? 0 : 1;
}
