// What the layer knows of each texel format: its size and whether textures may use it.
// Conversions between formats live with the loaders; GL formats with the GL texture store.
#pragma once

#include "platform/gfx/D3D9Types.h"

// 0 for a format textures cannot hold.
UINT BytesPerTexel(D3DFORMAT format);

inline bool IsTextureFormat(D3DFORMAT format) { return BytesPerTexel(format) != 0; }
