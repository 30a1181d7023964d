// Texel sizes of the formats textures hold: the 8-bit single-channel formats and the 32-bit
// colour formats are all the system and its loaders need.
#include "platform/gfx/PixelFormat.h"

UINT BytesPerTexel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_L8:
    case D3DFMT_A8:
        return 1;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    default:
        return 0;
    }
}
