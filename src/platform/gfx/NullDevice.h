// A device that keeps every resource on the CPU and draws nothing: for logic that needs
// textures and meshes but no picture (tests, benchmarks, tools), and with no display at all.
#pragma once

#include "platform/gfx/D3D9.h"

// The caller owns the returned device and releases it.
IDirect3DDevice9* CreateNullDevice(UINT backBufferWidth = 800, UINT backBufferHeight = 600);
