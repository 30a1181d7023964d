// Images the generator fills and the two file formats it writes: PNG through stb and an 8-bit
// palettised grey BMP written by hand. Where the pixels come from is left to the callers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Colour operator+(Colour a, Colour b);
Colour operator*(Colour a, float s);
Colour Mix(Colour a, Colour b, float t);

// Row 0 is the top row of the file, which the loaders put at texture row 0.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> bytes;

    Image() = default;
    Image(int w, int h, int c);
    std::uint8_t* At(int x, int y) { return &bytes[(static_cast<std::size_t>(y) * width + x) * channels]; }
    const std::uint8_t* At(int x, int y) const { return &bytes[(static_cast<std::size_t>(y) * width + x) * channels]; }
    void Set(int x, int y, Colour c);
};

std::uint8_t ToByte(float unit);

bool WritePng(const std::string& path, const Image& image);
// One-channel images only: 256-entry grey palette, rows stored bottom-up as BMP wants.
bool WriteGreyBmp(const std::string& path, const Image& image);

}  // namespace media
