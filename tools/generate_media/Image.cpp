// The BMP is written field by field in little-endian order so the file is the same on any host.
#include "generate_media/Image.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace media {

// Holds the colour arithmetic behind the generated images and stores finished images on disk. The
// operators and Mix work on floats without clamping, so values may leave the unit range until Set
// turns them into bytes through ToByte. WritePng passes the packed buffer to stb, while
// WriteGreyBmp builds the entire file in memory with Put16 and Put32 and then writes it at once.
Colour operator+(Colour a, Colour b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Colour operator*(Colour a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

Colour Mix(Colour a, Colour b, float t)
{
    return a * (1.0f - t) + b * t;
}

Image::Image(int w, int h, int c)
    : width(w), height(h), channels(c), bytes(static_cast<std::size_t>(w) * h * c, 0)
{
}

void Image::Set(int x, int y, Colour c)
{
    // Writes three bytes, so the image needs three or more channels; a fourth keeps its old value.
    std::uint8_t* p = At(x, y);
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
}

std::uint8_t ToByte(float unit)
{
    // Clamping first stops out-of-range values from wrapping in the byte cast; 0.5 gives 127.5,
    // which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f));
}

bool WritePng(const std::string& path, const Image& image)
{
    return stbi_write_png(path.c_str(), image.width, image.height, image.channels, image.bytes.data(),
                          image.width * image.channels) != 0;
}

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteGreyBmp(const std::string& path, const Image& image)
{
    if (image.channels != 1)
        return false;
    // BMP rows are padded to a multiple of four bytes: width 5 gives 8, width 8 stays 8.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) + 3u) & ~3u;
    const std::uint32_t paletteBytes = 256u * 4u;
    const std::uint32_t pixelOffset = 14u + 40u + paletteBytes;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + pixelBytes);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    // A positive height declares bottom-up rows, so it must agree with the loop that starts at the
    // last row.
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (std::uint32_t i = 0; i < 256u; ++i) {
        const auto grey = static_cast<std::uint8_t>(i);
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.At(0, y);
        out.insert(out.end(), row, row + image.width);
        out.resize(out.size() + (rowBytes - static_cast<std::uint32_t>(image.width)), 0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // If the file could not be opened, the stream is already in a failed state and this gives
    // false.
    return static_cast<bool>(file);
}

}  // namespace media
