#include "demo/ThumbnailRow.h"

#include <cstddef>

namespace {

constexpr D3DCOLOR kThumbnailColor = 0x7FFFFFFF;

}  // namespace

void DrawThumbnailRow(ID3DXSprite* sprite, const ThumbnailLayout& layout,
                      const std::array<IDirect3DTexture9*, 8>& textures)
{
    sprite->Begin(0);
    for (int k = 0; k < 8; ++k) {
        IDirect3DTexture9* texture = textures[static_cast<std::size_t>(k)];
        D3DSURFACE_DESC desc;
        if (!texture || FAILED(texture->GetLevelDesc(0, &desc)))
            continue;
        const ThumbnailPlacement place =
            PlaceThumbnail(layout, k, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, place.scale, place.scale, 0.0f);
        sprite->SetTransform(&scale);
        const D3DXVECTOR3 position(place.x, place.y, 0.0f);
        sprite->Draw(texture, nullptr, nullptr, &position, kThumbnailColor);
    }
    sprite->End();
}
