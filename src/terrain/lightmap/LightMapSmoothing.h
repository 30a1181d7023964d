// Softens shadow edges: each pass replaces every interior texel by the integer mean of itself
// and its four neighbours as they were before the pass. Border texels are left alone.
#pragma once

#include <functional>

#include "platform/system/Win32Types.h"

class ThreadPool;

// beforePass(k) runs on the calling thread before pass k; the rows of a pass are shared out
// over `pool`, each written by one thread. Throws std::bad_alloc when the pass buffer cannot be had.
void SmoothLightMap(BYTE* surface, int width, int height, int pitch, int passes,
                    const std::function<void(int pass)>& beforePass, ThreadPool& pool);
// The same on the process's shared pool.
void SmoothLightMap(BYTE* surface, int width, int height, int pitch, int passes,
                    const std::function<void(int pass)>& beforePass);
