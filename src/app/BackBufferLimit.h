// The largest back buffer the program asks a device for: no side beyond what the device says it
// can draw, and no more pixels than kMaxBackBufferPixels, so a mistyped -width:16384 gives a
// window that draws rather than gigabytes and no frame.
#pragma once

#include "platform/gfx/D3D9Types.h"

// 4K UHD (3840 x 2160) fits. On the software device a back-buffer pixel costs the process about
// 90 bytes (colour and depth, the window's copy, read-backs): 8 Mi pixels is under 1 GB.
constexpr unsigned long long kMaxBackBufferPixels = 8ull << 20;

struct BackBufferSize {
    UINT width = 0;
    UINT height = 0;
};

// `size` shrunk, keeping its shape as far as whole pixels allow, to fit `maxWidth` x `maxHeight`
// (0: no limit) and kMaxBackBufferPixels; unchanged when it already fits.
BackBufferSize LimitBackBuffer(BackBufferSize size, UINT maxWidth, UINT maxHeight);
