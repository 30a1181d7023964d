// The demo's part of every frame: the terrain, its counts, the row of labelled thumbnails of
// the intermediate maps along the bottom of the window, and the controls' list over all.
#include <cstdio>
#include <optional>
#include <vector>

#include "demo/Tavrune.h"
#include "demo/ThumbnailLayout.h"
#include "demo/ThumbnailRow.h"

namespace {

constexpr int kLabelLineHeight = 15;
constexpr const wchar_t* kLabels[8] = {
    L"Height map", L"Random Noise", L"Combined Final", L"Blend map 1",
    L"Blend map 2", L"Blend map 3", L"Light map", L"Calculated blend map",
};

}  // namespace

void Tavrune::RenderClient(double time, float elapsed)
{
    RenderScene(time, elapsed);
    controlsHelp.Render(elapsed, backBufferWidth, backBufferHeight);
}

void Tavrune::RenderScene(double time, float elapsed)
{
    ++framesDrawn;
    std::snprintf(textBuffer, sizeof(textBuffer), "Press SPACE BAR to randomize terrain.");
    AddHudLine(textBuffer);
    QueueStatusLine(time);
    if (!scene.terrain)
        return;

    scene.terrain->levelOfDetail = UsesLevelOfDetail(lab.Settings());
    const std::optional<ThumbnailLayout> thumbnailRow = overlaysVisible ? ThumbnailRow() : std::nullopt;
    if (overlaysVisible && masksGroundUnderOverlays)
        MaskGroundUnderOverlays(thumbnailRow);
    CDXUTCheckBox* showPatches = hud.GetCheckBox(kShowPatches);
    if (showPatches && showPatches->GetChecked())
        scene.terrain->RenderPatches(camera);
    else
        scene.terrain->Render(camera);

    editing.RenderBrushRing(line, camera, scene.imageHeightMap.get(), static_cast<int>(backBufferWidth),
                            static_cast<int>(backBufferHeight));
    if (const std::optional<std::string> editorLine = editing.HudLine())
        AddHudLine(editorLine->c_str());
    frameTriangles += scene.terrain->trianglesDrawn;
    frameVertices += scene.terrain->verticesDrawn;

    std::snprintf(textBuffer, sizeof(textBuffer), "Total patch visible: %d", scene.terrain->patchesDrawn);
    AddHudLine(textBuffer);

    if (!overlaysVisible)
        return;
    if (thumbnailRow)
        RenderThumbnails(*thumbnailRow);
    RenderLab(elapsed);
    if (editing.PanelVisible())
        editing.PanelDialog().OnRender(elapsed);
}

std::optional<ThumbnailLayout> Tavrune::ThumbnailRow() const
{
    if (!sprite)
        return std::nullopt;
    // The labels are wrapped and clipped inside their boxes by the font, so the layout needs
    // the font's own height of a line.
    int textLineHeight = kLabelLineHeight;
    RECT measured{0, 0, 0, 0};
    if (font) {
        const int measuredHeight = font->DrawTextW(nullptr, L"Ag", -1, &measured, DT_CALCRECT | DT_SINGLELINE, 0);
        if (measuredHeight > 0)
            textLineHeight = measuredHeight;
    }
    return LayOutThumbnails(static_cast<int>(backBufferWidth), static_cast<int>(backBufferHeight), textLineHeight);
}

// The thumbnails and the lab are drawn opaque over the ground once it is drawn. Setting the
// pixels they surely cover to the nearest depth first lets the depth test turn the ground there
// away before it is shaded, which on a software rasterizer is most of what those pixels cost;
// the picture is the same.
void Tavrune::MaskGroundUnderOverlays(const std::optional<ThumbnailLayout>& thumbnailRow)
{
    std::vector<D3DRECT> covered;
    const auto add = [&covered](const RECT& r) {
        if (r.right > r.left && r.bottom > r.top)
            covered.push_back({r.left, r.top, r.right, r.bottom});
    };
    if (thumbnailRow) {
        const std::array<IDirect3DTexture9*, 8> slots = scene.MapTextures();
        for (int k = 0; k < 8; ++k) {
            D3DSURFACE_DESC desc;
            if (slots[k] && SUCCEEDED(slots[k]->GetLevelDesc(0, &desc)))
                add(ThumbnailInterior(*thumbnailRow, k, static_cast<int>(desc.Width), static_cast<int>(desc.Height)));
        }
    }
    RECT labInside[2];
    const int labRects = lab.Dialog().GetOpaqueRects(backBufferWidth, labInside);
    for (int k = 0; k < labRects; ++k)
        add(labInside[k]);
    const int brushRects = editing.PanelDialog().GetOpaqueRects(backBufferWidth, labInside);
    for (int k = 0; k < brushRects; ++k)
        add(labInside[k]);
    if (!covered.empty())
        device->Clear(static_cast<DWORD>(covered.size()), covered.data(), D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
}

void Tavrune::RenderThumbnails(const ThumbnailLayout& layout)
{
    DrawThumbnailRow(sprite, layout, scene.MapTextures());

    D3DXMATRIX scale;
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
