// Image files built byte by byte for the loader tests: BMP in the layouts paint programs write.
#pragma once

#include <functional>
#include <vector>

#include "platform/system/Win32Types.h"

namespace image_files {

inline void Put16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

inline void Put32(std::vector<BYTE>& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

enum class RowOrder { BottomUp, TopDown };

// An 8-bit palettised BMP with a grey palette, as paint programs save grey images.
// claimedWidth/claimedHeight let a test write a header that lies about the size. A top-down file
// stores its top row first and says so with a negative height.
inline std::vector<BYTE> GreyBmp(int width, int height, const std::function<BYTE(int, int)>& value,
                                 int claimedWidth = 0, int claimedHeight = 0, RowOrder order = RowOrder::BottomUp)
{
    const int rowBytes = (width + 3) & ~3;
    const unsigned pixelOffset = 14 + 40 + 256 * 4;
    std::vector<BYTE> bmp;
    bmp.push_back('B');
    bmp.push_back('M');
    Put32(bmp, pixelOffset + rowBytes * height);
    Put32(bmp, 0);
    Put32(bmp, pixelOffset);
    Put32(bmp, 40);
    Put32(bmp, static_cast<unsigned>(claimedWidth ? claimedWidth : width));
    const int storedHeight = claimedHeight ? claimedHeight : height;
    Put32(bmp, static_cast<unsigned>(order == RowOrder::TopDown ? -storedHeight : storedHeight));
    Put16(bmp, 1);
    Put16(bmp, 8);
    Put32(bmp, 0);
    Put32(bmp, static_cast<unsigned>(rowBytes * height));
    Put32(bmp, 2835);
    Put32(bmp, 2835);
    Put32(bmp, 256);
    Put32(bmp, 0);
    for (unsigned i = 0; i < 256; ++i)
        Put32(bmp, i | (i << 8) | (i << 16));
    for (int row = 0; row < height; ++row) {
        const int y = order == RowOrder::TopDown ? row : height - 1 - row;
        for (int x = 0; x < rowBytes; ++x)
            bmp.push_back(x < width ? value(x, y) : 0);
    }
    return bmp;
}

}  // namespace image_files
