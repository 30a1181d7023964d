// Painted blend maps put on the device, in place of the ones a terrain holds: the textures
// Terrain.fx, the thumbnails and the export already read.
#pragma once

#include <vector>

#include "grounds/GroundPainting.h"
#include "platform/gfx/D3D9.h"

// Makes three textures from `images` and, once all three exist, releases `blendMaps`' textures
// and takes the new ones in their place. False (and `blendMaps` untouched) when the device
// cannot make or lock them.
bool ReplaceBlendMaps(IDirect3DDevice9* device, const BlendImages& images, std::vector<IDirect3DTexture9*>& blendMaps);
