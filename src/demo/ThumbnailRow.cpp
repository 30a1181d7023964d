// The row's layout for a back buffer, its sprite drawing and its labels' texts.
#include "demo/ThumbnailRow.h"

#include <cstddef>

#include "platform/framework/DXUTTextHelper.h"

namespace {

constexpr D3DCOLOR kThumbnailColor = 0x7FFFFFFF;
// Used twice: as the line height the layout assumes when the font gives no measure, and as the
// text helper's line height when the labels are drawn.
constexpr int kLabelLineHeight = 15;
// In the order of Scene::MapTextures.
constexpr const wchar_t* kLabels[8] = {
    L"Height map", L"Random Noise", L"Combined Final", L"Blend map 1",
    L"Blend map 2", L"Blend map 3", L"Light map", L"Calculated blend map",
};

}  // namespace

std::optional<ThumbnailLayout> ThumbnailRowFor(ID3DXSprite* sprite, ID3DXFont* font, UINT backBufferWidth,
                                               UINT backBufferHeight)
{
    if (!sprite)
        return std::nullopt;
    // The labels are wrapped and clipped inside their boxes by the font, so the layout needs
    // the font's own height of a line.
    int textLineHeight = kLabelLineHeight;
    RECT measured{0, 0, 0, 0};
    if (font) {
        // DT_CALCRECT only measures, so no sprite is passed and nothing is drawn. A return of 0
        // means failure and leaves the assumed 15 in place, so the layout never gets a height of 0
        // or less.
        const int measuredHeight = font->DrawTextW(nullptr, L"Ag", -1, &measured, DT_CALCRECT | DT_SINGLELINE, 0);
        if (measuredHeight > 0)
            textLineHeight = measuredHeight;
    }
    return LayOutThumbnails(static_cast<int>(backBufferWidth), static_cast<int>(backBufferHeight), textLineHeight);
}

void DrawThumbnailRow(ID3DXSprite* sprite, const ThumbnailLayout& layout,
                      const std::array<IDirect3DTexture9*, 8>& textures)
{
    sprite->Begin(0);
    for (int k = 0; k < 8; ++k) {
        IDirect3DTexture9* texture = textures[static_cast<std::size_t>(k)];
        D3DSURFACE_DESC desc;
        // A slot skipped here does not move the others, since each place is computed from k and
        // not from how many were drawn.
        if (!texture || FAILED(texture->GetLevelDesc(0, &desc)))
            continue;
        const ThumbnailPlacement place =
            PlaceThumbnail(layout, k, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
        D3DXMATRIX scale;
        // The transform scales position and size alike. A 512-wide texture in slot 1 at row scale
        // 0.35 gets scale 0.175 and x 512, so its left edge falls at 89.6 pixels, the same as 256
        // * 0.35 for a 256-wide one.
        D3DXMatrixScaling(&scale, place.scale, place.scale, 0.0f);
        sprite->SetTransform(&scale);
        const D3DXVECTOR3 position(place.x, place.y, 0.0f);
        sprite->Draw(texture, nullptr, nullptr, &position, kThumbnailColor);
    }
    sprite->End();
}

void DrawLabelledThumbnailRow(ID3DXSprite* sprite, ID3DXFont* font, const ThumbnailLayout& layout,
                              const std::array<IDirect3DTexture9*, 8>& textures)
{
    DrawThumbnailRow(sprite, layout, textures);

    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, layout.labelScale, layout.labelScale, 0.0f);
    // Replaces the last thumbnail's scale, because the label boxes are given in the labels' own
    // scaled space.
    sprite->SetTransform(&scale);
    CDXUTTextHelper labels(font, sprite, kLabelLineHeight);
    labels.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    labels.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    labels.Begin();
    for (int k = 0; k < 8; ++k) {
        RECT box = layout.labelBoxes[static_cast<std::size_t>(k)];
        labels.DrawTextLine(box, DT_LEFT | DT_BOTTOM | DT_WORDBREAK, kLabels[k]);
    }
    labels.End();
}
