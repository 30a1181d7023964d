// Painted blend maps put on the device, to take the place of the ones a terrain holds: the
// textures Terrain.fx, the thumbnails and the export already read.
#pragma once

#include <array>
#include <optional>

#include "grounds/GroundPainting.h"
#include "platform/gfx/D3D9.h"

// The three textures of `images`, the caller's to release; none (and nothing left made) when
// the device cannot make or lock them.
std::optional<std::array<IDirect3DTexture9*, 3>> MakeBlendMaps(IDirect3DDevice9* device, const BlendImages& images);
