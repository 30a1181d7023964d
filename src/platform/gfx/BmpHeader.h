// The fields of a BMP file's headers that the image loader checks itself: stb decodes top-down
// files, but its header probe hands a top-down file's negative height on as it stands, and it
// fills the rows a short file lacks with zeros.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/Win32Types.h"

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // as stored: negative when the top row comes first
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = 0;
};

// False when the file ends inside these fields.
bool ReadBmpHeader(const std::vector<BYTE>& file, BmpHeader& header);
// Whether every pixel row an uncompressed file's header promises is in the file.
bool BmpRowsComplete(const std::vector<BYTE>& file, const BmpHeader& header);
