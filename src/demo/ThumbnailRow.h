// Draws the row of map thumbnails where a ThumbnailLayout puts them.
#pragma once

#include <array>

#include "demo/ThumbnailLayout.h"
#include "platform/gfx/D3DX9.h"

// Slot k's texture where PlaceThumbnail puts it, drawn opaque (the sprite blends nothing without
// D3DXSPRITE_ALPHABLEND); a slot without a texture stays empty.
void DrawThumbnailRow(ID3DXSprite* sprite, const ThumbnailLayout& layout,
                      const std::array<IDirect3DTexture9*, 8>& textures);
