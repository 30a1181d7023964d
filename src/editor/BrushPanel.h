// The lab's "Brush" section: a panel of its own, open with the lab, holding brush mode, the
// brush kinds, radius, strength and falloff sliders, the nine grounds' swatches, undo and redo,
// and whether there are unsaved edits. It edits the editor's brush settings; undo and redo are
// asked of the scene, which knows what else follows them.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "platform/framework/DXUTgui.h"

class TerrainEditor;

class BrushPanel {
public:
    // Narrow enough to stand under the host's panel, right of the lab, in an 800-pixel window.
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 240;

    BrushPanel() = default;
    BrushPanel(const BrushPanel&) = delete;
    BrushPanel& operator=(const BrushPanel&) = delete;

    void Init(CDXUTDialogResourceManager* manager, TerrainEditor* editor);
    CDXUTDialog& Dialog() { return dialog; }
    void SetVisible(bool visible) { dialog.SetVisible(visible); }
    bool IsVisible() const { return dialog.GetVisible(); }
    void SetLocation(int x, int y) { dialog.SetLocation(x, y); }

    // Each ground's mean colour, for its swatch.
    void SetGroundColours(const std::array<D3DCOLOR, 9>& colours);
    // Brings the controls in line with the editor (keys and the wheel change it too).
    void ShowState();
    // Hand work kept in the layer stack that waits for a save, besides the strokes.
    void SetHandWorkUnsaved(bool unsaved) { handWorkUnsaved = unsaved; }
    bool ConsumeUndoRequest() { return std::exchange(undoAsked, false); }
    bool ConsumeRedoRequest() { return std::exchange(redoAsked, false); }
    bool ConsumeLayersRequest() { return std::exchange(layersAsked, false); }

    // The controls a hand would reach for, for tests; null before Init.
    CDXUTCheckBox* BrushModeBox() const;
    CDXUTCheckBox* ModeBox(int mode) const;
    CDXUTButton* GroundButton(int ground) const;
    CDXUTButton* UndoButton() const;
    const CDXUTStatic* EditsBox() const;

private:
    static void OnEvent(UINT event, int controlId, CDXUTControl* control, void* context);
    void HandleEvent(int controlId);
    void DrawSwatches();

    CDXUTDialog dialog;
    TerrainEditor* editor = nullptr;
    std::array<D3DCOLOR, 9> groundColours{};
    bool undoAsked = false;
    bool redoAsked = false;
    bool handWorkUnsaved = false;
    bool layersAsked = false;
};

// A ground texture's mean colour: its smallest level, read back; grey when it cannot be read.
D3DCOLOR MeanColour(IDirect3DTexture9* texture);
