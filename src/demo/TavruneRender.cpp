// The demo's part of every frame: the terrain, its counts, and the row of labelled thumbnails
// of the intermediate maps along the bottom of the window.
#include <cstdio>

#include "demo/Tavrune.h"
#include "demo/ThumbnailLayout.h"

namespace {

constexpr D3DCOLOR kThumbnailColor = 0x7FFFFFFF;
constexpr int kLabelLineHeight = 15;
constexpr const wchar_t* kLabels[8] = {
    L"Height map", L"Random Noise", L"Combined Final", L"Blend map 1",
    L"Blend map 2", L"Blend map 3", L"Light map", L"Calculated blend map",
};

}  // namespace

void Tavrune::RenderClient(double time, float elapsed)
{
    ++framesDrawn;
    std::snprintf(textBuffer, sizeof(textBuffer), "Press SPACE BAR to randomize terrain.");
    AddHudLine(textBuffer);
    QueueStatusLine(time);
    if (!terrain)
        return;

    terrain->levelOfDetail = UsesLevelOfDetail(lab.Settings());
    CDXUTCheckBox* showPatches = hud.GetCheckBox(kShowPatches);
    if (showPatches && showPatches->GetChecked())
        terrain->RenderPatches(camera);
    else
        terrain->Render(camera);

    frameTriangles += terrain->trianglesDrawn;
    frameVertices += terrain->verticesDrawn;

    std::snprintf(textBuffer, sizeof(textBuffer), "Total patch visible: %d", terrain->patchesDrawn);
    AddHudLine(textBuffer);

    if (!overlaysVisible)
        return;
    RenderThumbnails();
    RenderLab(elapsed);
}

void Tavrune::RenderThumbnails()
{
    // The row is laid out from the height-map texture; without it there is nothing to measure.
    if (!heightMapTexture || !sprite)
        return;
    D3DSURFACE_DESC desc;
    if (FAILED(heightMapTexture->GetLevelDesc(0, &desc)))
        return;
    const float width = static_cast<float>(desc.Width);
    // The labels are wrapped and clipped inside their boxes by the font, so the layout needs
    // the font's own height of a line.
    int textLineHeight = kLabelLineHeight;
    RECT measured{0, 0, 0, 0};
    if (font) {
        const int measuredHeight = font->DrawTextW(nullptr, L"Ag", -1, &measured, DT_CALCRECT | DT_SINGLELINE, 0);
        if (measuredHeight > 0)
            textLineHeight = measuredHeight;
    }
    const ThumbnailLayout layout = LayOutThumbnails(static_cast<int>(backBufferWidth),
                                                    static_cast<int>(backBufferHeight), static_cast<int>(desc.Width),
                                                    static_cast<int>(desc.Height), textLineHeight);

    const std::array<IDirect3DTexture9*, 8> slots = MapTextures();

    sprite->Begin(0);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, layout.scale, layout.scale, 0.0f);
    sprite->SetTransform(&scale);
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 position(static_cast<float>(k) * width, layout.rowY, 0.0f);
        sprite->Draw(slots[k], nullptr, nullptr, &position, kThumbnailColor);
    }
    sprite->End();

    D3DXMatrixScaling(&scale, layout.labelScale, layout.labelScale, 0.0f);
    sprite->SetTransform(&scale);
    CDXUTTextHelper labels(font, sprite, kLabelLineHeight);
    labels.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    labels.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    labels.Begin();
    for (int k = 0; k < 8; ++k) {
        RECT box = layout.labelBoxes[static_cast<size_t>(k)];
        labels.DrawTextLine(box, DT_LEFT | DT_BOTTOM | DT_WORDBREAK, kLabels[k]);
    }
    labels.End();
}

std::array<IDirect3DTexture9*, 8> Tavrune::MapTextures() const
{
    auto blendMap = [this](std::size_t k) -> IDirect3DTexture9* {
        return terrain && k < terrain->blendMaps.size() ? terrain->blendMaps[k] : nullptr;
    };
    return {heightMapTexture, noiseTexture,     combinedTexture,
            blendMap(0),      blendMap(1),      blendMap(2),
            terrain ? terrain->lightMap : nullptr, terrain ? terrain->calculatedBlendMap : nullptr};
}
