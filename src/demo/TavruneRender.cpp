// The demo's part of every frame: the terrain, its counts, and the row of labelled thumbnails
// of the intermediate maps along the bottom of the window.
#include <cstdio>

#include "demo/Tavrune.h"

namespace {

constexpr float kThumbnailScale = 0.35f;
constexpr D3DCOLOR kThumbnailColor = 0x7FFFFFFF;
constexpr float kLabelOffset = 40.0f;
constexpr int kLabelInset = 5;
constexpr int kLabelLineHeight = 15;
constexpr const wchar_t* kLabels[8] = {
    L"Height map", L"Random Noise", L"Combined Final", L"Blend map 1",
    L"Blend map 2", L"Blend map 3", L"Light map", L"Calculated blend map",
};

}  // namespace

void Tavrune::RenderClient(double time, float)
{
    ++framesDrawn;
    std::snprintf(textBuffer, sizeof(textBuffer), "Press SPACE BAR to randomize terrain.");
    AddHudLine(textBuffer);
    QueueStatusLine(time);
    if (!terrain)
        return;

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
    const float rowY = (static_cast<float>(backBufferHeight) - kThumbnailScale * static_cast<float>(desc.Height)) /
                       kThumbnailScale;

    const std::array<IDirect3DTexture9*, 8> slots = MapTextures();

    sprite->Begin(0);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, kThumbnailScale, kThumbnailScale, 0.0f);
    sprite->SetTransform(&scale);
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 position(static_cast<float>(k) * width, rowY, 0.0f);
        sprite->Draw(slots[k], nullptr, nullptr, &position, kThumbnailColor);
    }
    sprite->End();

    D3DXMatrixScaling(&scale, 1.0f, 1.0f, 0.0f);
    sprite->SetTransform(&scale);
    CDXUTTextHelper labels(font, sprite, kLabelLineHeight);
    labels.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    const float labelY = (rowY - kLabelOffset) * kThumbnailScale;
    const int step = static_cast<int>(width * kThumbnailScale);
    labels.Begin();
    for (int k = 0; k < 8; ++k) {
        labels.SetInsertionPos(k * step + kLabelInset, static_cast<int>(labelY));
        labels.DrawTextLine(kLabels[k]);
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
