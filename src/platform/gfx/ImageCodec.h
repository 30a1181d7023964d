// Image files in memory: probing, decoding, resizing and encoding. PNG is read by libspng, JPEG
// by libjpeg-turbo, BMP, TGA, PNM and HDR by stb, which also resizes and encodes; GIF, PSD and PIC
// are refused. The only place stb is compiled, with its functions kept private to this layer.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/D3DX9.h"

struct ImageHeader {
    int width = 0;
    int height = 0;
    int channels = 0;  // as stored in the file: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;  // as requested: 1 grey or 4 RGBA, rows top to bottom, tightly packed
    std::vector<BYTE> pixels;
};

enum class ResizeFilter { Point, Triangle, Box };

// Reads the header only; a BMP stored top row first counts its rows as any other. False for data
// that is not an image of a format read here, with a reason that names the format the file's
// first bytes claim and what is wrong.
bool ProbeImage(const std::vector<BYTE>& file, ImageHeader& header, std::string& reason);
// channels must be 1 or 4. False for corrupt or truncated data, with a reason as ProbeImage's.
bool DecodeImage(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& reason);
DecodedImage ResizeImage(const DecodedImage& image, int width, int height, ResizeFilter filter);
// channels 1 to 4, rows top to bottom `stride` bytes apart. False for an unsupported format.
bool EncodeImage(D3DXIMAGE_FILEFORMAT format, int width, int height, int channels, const BYTE* pixels, int stride,
                 std::vector<BYTE>& file);
