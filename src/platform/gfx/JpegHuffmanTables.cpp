// Walking a JPEG's markers to the Huffman table segments and counting each table's codes.
#include "platform/gfx/JpegHuffmanTables.h"

#include <cstddef>

namespace {

constexpr BYTE kStuffed = 0x00, kTemporary = 0x01, kStartOfImage = 0xD8, kEndOfImage = 0xD9;
constexpr BYTE kFirstRestart = 0xD0, kLastRestart = 0xD7, kDefineHuffmanTables = 0xC4;
constexpr size_t kCodeLengths = 16, kMostCodes = 256;

// Bytes past the end read as zero, as stb reads them.
BYTE At(const std::vector<BYTE>& file, size_t offset)
{
    return offset < file.size() ? file[offset] : 0;
}

bool HasLength(BYTE marker)
{
    return marker != kStuffed && marker != kTemporary && marker != kStartOfImage && marker != kEndOfImage &&
           !(marker >= kFirstRestart && marker <= kLastRestart);
}

// The tables of one DHT segment, whose payload runs over [begin, end).
bool TablesFit(const std::vector<BYTE>& file, size_t begin, size_t end)
{
    size_t at = begin;
    while (at < end) {
        size_t codes = 0;
        for (size_t length = 0; length < kCodeLengths; ++length)
            codes += At(file, at + 1 + length);
        if (codes > kMostCodes)
            return false;
        at += 1 + kCodeLengths + codes;
    }
    return true;
}

}  // namespace

bool JpegHuffmanTablesFit(const std::vector<BYTE>& file)
{
    size_t at = 0;
    while (at < file.size()) {
        if (file[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < file.size() && file[at] == 0xFF)
            ++at;
        if (at >= file.size())
            break;
        const BYTE marker = file[at++];
        if (!HasLength(marker))
            continue;
        const size_t length = static_cast<size_t>(At(file, at)) << 8 | At(file, at + 1);
        if (marker == kDefineHuffmanTables && length >= 2 && !TablesFit(file, at + 2, at + length))
            return false;
        at += length;
    }
    return true;
}
