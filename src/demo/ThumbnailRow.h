// The row of map thumbnails along the bottom of the window: laid out for a back buffer with the
// font's own line height, and drawn where a ThumbnailLayout puts it, with or without its labels.
#pragma once

#include <array>
#include <optional>

#include "demo/ThumbnailLayout.h"
#include "platform/gfx/D3DX9.h"

// The row for a back buffer of this size; none without a sprite to draw it. Without a font the
// labels' classic line height is assumed.
std::optional<ThumbnailLayout> ThumbnailRowFor(ID3DXSprite* sprite, ID3DXFont* font, UINT backBufferWidth,
                                               UINT backBufferHeight);

// Slot k's texture where PlaceThumbnail puts it, drawn opaque (the sprite blends nothing without
// D3DXSPRITE_ALPHABLEND); a slot without a texture stays empty.
void DrawThumbnailRow(ID3DXSprite* sprite, const ThumbnailLayout& layout,
                      const std::array<IDirect3DTexture9*, 8>& textures);

// The row, then each slot's name in its label box, white outlined in black.
void DrawLabelledThumbnailRow(ID3DXSprite* sprite, ID3DXFont* font, const ThumbnailLayout& layout,
                              const std::array<IDirect3DTexture9*, 8>& textures);
