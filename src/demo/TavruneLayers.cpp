// The demo's side of the Layers panel: shown with the lab in the Brush panel's place when asked,
// its rows following the stack, each edit laid over the base again by the session.
#include <algorithm>

#include "demo/Tavrune.h"

void Tavrune::UpdateLayersPanel()
{
    if (editing.ConsumeLayersRequest())
        layersShown = true;
    if (layersPanel.ConsumeBrushRequest())
        layersShown = false;
    const bool shown = lab.IsOpen() && layersShown;
    layersPanel.SetVisible(shown);
    if (!shown)
        return;
    POINT brushPanelAt{};
    editing.PanelDialog().GetLocation(brushPanelAt);
    layersPanel.SetLocation(std::max(static_cast<int>(backBufferWidth) - LayersPanel::kWidth, 0), brushPanelAt.y);
    layersPanel.ShowStack(session.layers);
    if (const std::optional<LayerEdit> edit = layersPanel.ConsumeEdit()) {
        session.EditLayers(device, *edit);
        layersPanel.ShowStack(session.layers);
    }
}
