// A plain 8-bit image in memory: rows top to bottom, channels interleaved (1 grey, 3 RGB,
// 4 RGBA). What the export reads out of textures and hands to the file writers.
#pragma once

#include <cstddef>
#include <vector>

struct Image8 {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> pixels;

    Image8() = default;
    Image8(int width, int height, int channels)
        : width(width), height(height), channels(channels),
          pixels(static_cast<std::size_t>(width) * height * channels)
    {
    }
    bool Empty() const { return pixels.empty(); }
    unsigned char* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * channels]; }
    const unsigned char* At(int x, int y) const
    {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    }
};
