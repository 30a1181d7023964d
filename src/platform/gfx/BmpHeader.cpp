// Reading a BMP's file header and either info header: the 12-byte OS/2 one with 16-bit sizes,
// and the Windows ones (40 bytes and longer) that start alike with 32-bit signed sizes.
#include "platform/gfx/BmpHeader.h"

#include <cstddef>

namespace {

constexpr std::uint32_t kOs2HeaderSize = 12;
constexpr std::uint32_t kRgb = 0, kBitFields = 3;

std::uint32_t ReadLittleEndian(const std::vector<BYTE>& file, size_t offset, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | file[offset + i];
    return value;
}

}  // namespace

bool ReadBmpHeader(const std::vector<BYTE>& file, BmpHeader& header)
{
    constexpr size_t kHeaderSizeEnd = 18, kOs2End = 26, kWindowsEnd = 34;
    if (file.size() < kHeaderSizeEnd)
        return false;
    header.pixelOffset = ReadLittleEndian(file, 10, 4);
    header.headerSize = ReadLittleEndian(file, 14, 4);
    if (header.headerSize == kOs2HeaderSize) {
        if (file.size() < kOs2End)
            return false;
        header.width = ReadLittleEndian(file, 18, 2);
        header.height = ReadLittleEndian(file, 20, 2);
        header.bitsPerPixel = ReadLittleEndian(file, 24, 2);
        header.compression = kRgb;
        return true;
    }
    if (file.size() < kWindowsEnd)
        return false;
    header.width = static_cast<std::int32_t>(ReadLittleEndian(file, 18, 4));
    header.height = static_cast<std::int32_t>(ReadLittleEndian(file, 22, 4));
    header.bitsPerPixel = ReadLittleEndian(file, 28, 2);
    header.compression = ReadLittleEndian(file, 30, 4);
    return true;
}

bool BmpRowsComplete(const std::vector<BYTE>& file, const BmpHeader& header)
{
    if (header.compression != kRgb && header.compression != kBitFields)
        return true;
    const unsigned long long width = static_cast<unsigned long long>(header.width < 0 ? -header.width : header.width);
    const unsigned long long rows = static_cast<unsigned long long>(header.height < 0 ? -header.height : header.height);
    const unsigned long long rowBytes = (width * header.bitsPerPixel + 31) / 32 * 4;
    if (header.pixelOffset > file.size())
        return false;
    // Divided rather than multiplied, so no header can overflow the sum.
    const unsigned long long available = file.size() - header.pixelOffset;
    return rows == 0 || rowBytes <= available / rows;
}
