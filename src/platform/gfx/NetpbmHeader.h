// The three numbers of a binary PNM's header (width, height, largest sample), read as stb reads
// them, so the loader can refuse what stb 2.27 mishandles: numbers that overflow its int, and
// 16-bit samples.
#pragma once

#include <vector>

#include "platform/system/Win32Types.h"

// False when a number runs past the largest int. The file must start "P5" or "P6".
bool ReadNetpbmNumbers(const std::vector<BYTE>& file, long long numbers[3]);
