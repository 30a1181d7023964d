// The "Layers" panel: in the Brush panel's place, switched from it and back, the stack top layer
// first, each row an eye (its check box, named for the layer) and its strength, which picks the
// row; the picked layer's strength slider, and Up, Down, Copy and Delete for it. It changes nothing
// itself: each change comes out as one edit, which the scene lays over the base again.
#pragma once

#include <optional>
#include <utility>

#include "layers/LayerStack.h"
#include "platform/framework/DXUTgui.h"

class LayersPanel {
public:
    // As wide as the Brush panel, and short enough to end above the thumbnails' labels at 800 x 600.
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 172;
    static constexpr int kRows = 5;

    LayersPanel() = default;
    LayersPanel(const LayersPanel&) = delete;
    LayersPanel& operator=(const LayersPanel&) = delete;

    void Init(CDXUTDialogResourceManager* manager);
    CDXUTDialog& Dialog() { return dialog; }
    void SetVisible(bool visible) { dialog.SetVisible(visible); }
    bool IsVisible() const { return dialog.GetVisible(); }
    void SetLocation(int x, int y) { dialog.SetLocation(x, y); }

    // Brings the rows in line with the stack; a strength slider let go gives its edit here.
    void ShowStack(const LayerStack& stack);
    std::optional<LayerEdit> ConsumeEdit() { return std::exchange(edit, std::nullopt); }
    bool ConsumeBrushRequest() { return std::exchange(brushAsked, false); }

    // The controls a hand would reach for, for tests; null before Init or past the rows.
    CDXUTCheckBox* EyeBox(int row) const;
    CDXUTButton* PickButton(int row) const;
    CDXUTButton* DeleteButton() const;

private:
    static void OnEvent(UINT event, int controlId, CDXUTControl* control, void* context);
    void HandleEvent(int controlId);
    // The stack's index of a row, top first; none past the stack.
    std::optional<size_t> LayerOfRow(int row) const;

    CDXUTDialog dialog;
    size_t layerCount = 0;
    std::optional<size_t> picked;
    // The layer the strength slider was last set for.
    std::optional<size_t> sliderLayer;
    std::optional<LayerEdit> edit;
    bool brushAsked = false;
};
