// What presenting cost in waiting: on a device without a display (the offscreen driver), a
// present asked to wait for vertical sync waits for a 60 Hz blank that the device keeps itself.
// Counting those waits lets tests and benchmarks see which presents waited without timing them.
#pragma once

#include "platform/gfx/D3D9.h"

// Presents of this device that waited for a blank no display gives; 0 for any other device.
UINT PacedPresentCount(IDirect3DDevice9* device);
