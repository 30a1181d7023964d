#include "demo/ThumbnailRow.h"

#include <cstddef>

namespace {

constexpr D3DCOLOR kThumbnailColor = 0x7FFFFFFF;

}  // namespace

void DrawThumbnailRow(ID3DXSprite* sprite, const ThumbnailLayout& layout,
                      const std::array<IDirect3DTexture9*, 8>& textures)
{
    sprite->Begin(0);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, layout.scale, layout.scale, 0.0f);
    sprite->SetTransform(&scale);
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 position(static_cast<float>(k) * layout.slotPitch, layout.rowY, 0.0f);
        sprite->Draw(textures[static_cast<std::size_t>(k)], nullptr, nullptr, &position, kThumbnailColor);
    }
    sprite->End();
}
