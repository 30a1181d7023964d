// Setting the pixels the overlays surely cover to the nearest depth first lets the depth test
// turn the ground there away before it is shaded, which on a software rasterizer is most of what
// those pixels cost; the picture is the same.
#include "demo/OverlayMask.h"

#include <cstddef>
#include <vector>

void MaskGroundUnderOverlays(IDirect3DDevice9* device, UINT backBufferWidth,
                             const std::optional<ThumbnailLayout>& thumbnailRow,
                             const std::array<IDirect3DTexture9*, 8>& textures,
                             std::initializer_list<const CDXUTDialog*> dialogs)
{
    std::vector<D3DRECT> covered;
    const auto add = [&covered](const RECT& r) {
        if (r.right > r.left && r.bottom > r.top)
            covered.push_back({r.left, r.top, r.right, r.bottom});
    };
    if (thumbnailRow) {
        for (int k = 0; k < 8; ++k) {
            IDirect3DTexture9* texture = textures[static_cast<std::size_t>(k)];
            D3DSURFACE_DESC desc;
            if (texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)))
                add(ThumbnailInterior(*thumbnailRow, k, static_cast<int>(desc.Width), static_cast<int>(desc.Height)));
        }
    }
    for (const CDXUTDialog* dialog : dialogs) {
        RECT inside[2];
        const int rects = dialog->GetOpaqueRects(backBufferWidth, inside);
        for (int k = 0; k < rects; ++k)
            add(inside[k]);
    }
    if (!covered.empty())
        device->Clear(static_cast<DWORD>(covered.size()), covered.data(), D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
}
