// The demo's part of every frame: the terrain, its counts, the row of labelled thumbnails of
// the intermediate maps along the bottom of the window, and the controls' list over all.
#include <cstdio>
#include <optional>

#include "demo/OverlayMask.h"
#include "demo/Tavrune.h"
#include "demo/ThumbnailLayout.h"
#include "demo/ThumbnailRow.h"

void Tavrune::RenderClient(double time, float elapsed)
{
    RenderScene(time, elapsed);
    // Drawn last so that it lies over everything, and also when RenderScene returned early for
    // want of a terrain.
    controlsHelp.Render(elapsed, backBufferWidth, backBufferHeight);
}

void Tavrune::RenderScene(double time, float elapsed)
{
    // Counted before the early return, so a requested screenshot is still written when there is no
    // terrain.
    ++framesDrawn;
    std::snprintf(textBuffer, sizeof(textBuffer), "Press SPACE BAR to randomize terrain.");
    AddHudLine(textBuffer);
    QueueStatusLine(time);
    Terrain* terrain = session.scene.terrain.get();
    if (!terrain)
        return;

    terrain->SetLevelOfDetail(UsesLevelOfDetail(lab.Settings()));
    // This one layout serves both the mask and the drawing further down, so the masked pixels are
    // those the thumbnails cover. It is empty while the overlays are hidden.
    const std::optional<ThumbnailLayout> thumbnailRow =
        overlaysVisible ? ThumbnailRowFor(sprite, font, backBufferWidth, backBufferHeight) : std::nullopt;
    // Must come before the terrain is drawn, as the depth test does the saving. With the overlays
    // hidden it has to be skipped, or nothing would cover the holes left in the ground.
    if (overlaysVisible && masksGroundUnderOverlays)
        MaskGroundUnderOverlays(device, backBufferWidth, thumbnailRow, session.scene.MapTextures(),
                                {&lab.Dialog(), &editing.PanelDialog(), &layersPanel.Dialog()});
    CDXUTCheckBox* showPatches = hud.GetCheckBox(kShowPatches);
    if (showPatches && showPatches->GetChecked())
        terrain->RenderPatches(camera);
    else
        terrain->Render(camera);

    editing.RenderBrushRing(line, camera, session.scene.imageHeightMap.get(), static_cast<int>(backBufferWidth),
                            static_cast<int>(backBufferHeight));
    if (const std::optional<std::string> editorLine = editing.HudLine())
        AddHudLine(editorLine->c_str());
    // Read after drawing, and added to the frame's totals instead of replacing them.
    frameTriangles += terrain->TrianglesDrawn();
    frameVertices += terrain->VerticesDrawn();

    std::snprintf(textBuffer, sizeof(textBuffer), "Total patch visible: %d", terrain->PatchesDrawn());
    AddHudLine(textBuffer);

    // Hidden overlays take the thumbnails, the lab and both panels with them; the HUD lines are
    // already queued by now.
    if (!overlaysVisible)
        return;
    if (thumbnailRow)
        DrawLabelledThumbnailRow(sprite, font, *thumbnailRow, session.scene.MapTextures());
    RenderLab(elapsed);
    if (editing.PanelVisible())
        editing.PanelDialog().OnRender(elapsed);
    if (layersPanel.IsVisible())
        layersPanel.Dialog().OnRender(elapsed);
}
