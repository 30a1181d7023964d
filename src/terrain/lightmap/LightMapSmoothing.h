// Softens shadow edges: each pass replaces every interior texel by the integer mean of itself
// and its four neighbours as they were before the pass. Border texels are left alone.
#pragma once

#include <functional>

#include "platform/system/Win32Types.h"

// beforePass(k) runs before pass k. Throws std::bad_alloc when the pass buffer cannot be had.
void SmoothLightMap(BYTE* surface, int width, int height, int pitch, int passes,
                    const std::function<void(int pass)>& beforePass);
