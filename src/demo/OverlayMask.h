// Leaves the ground undrawn under the overlays that will cover it: the thumbnail row and the
// opaque dialogs are drawn over the ground once it is drawn.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>

#include "demo/ThumbnailLayout.h"
#include "platform/framework/DXUTgui.h"
#include "platform/gfx/D3DX9.h"

// Sets the depth of the pixels the row's thumbnails (of `textures`, as drawn in `thumbnailRow`)
// and the dialogs' opaque insides surely cover to the nearest; call it before the ground is drawn.
void MaskGroundUnderOverlays(IDirect3DDevice9* device, UINT backBufferWidth,
                             const std::optional<ThumbnailLayout>& thumbnailRow,
                             const std::array<IDirect3DTexture9*, 8>& textures,
                             std::initializer_list<const CDXUTDialog*> dialogs);
