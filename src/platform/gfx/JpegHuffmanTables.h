// A check of a JPEG file's Huffman tables before stb reads them: stb 2.27 stores a table's codes
// into arrays of 256 without counting them first, so a table that claims more overruns them.
#pragma once

#include <vector>

#include "platform/system/Win32Types.h"

// False when any table in a DHT segment claims more than 256 codes. Walks the markers as stb
// does: segments are skipped by their length, entropy-coded data byte by byte.
bool JpegHuffmanTablesFit(const std::vector<BYTE>& file);
