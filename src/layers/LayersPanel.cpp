// Control ids are the panel's own; the slider holds whole percentages.
#include "layers/LayersPanel.h"

#include <cmath>
#include <string>

#include "platform/framework/DialogText.h"

namespace {

// Rows add their number to a base id, so with five rows the eyes are 10 to 14 and the picks 20 to
// 24. More than ten rows would make the two ranges overlap.
enum ControlId : int {
    kTitle = 1,
    kBrush,
    kFirstEye = 10,   // kRows of them
    kFirstPick = 20,  // kRows of them
    kStrengthLabel = 30,
    kStrength,
    kUp,
    kDown,
    kDelete,
    kDuplicate,
    kNote,
};

constexpr D3DCOLOR kLayersPanelColour = 0xFF1E2630;
constexpr int kRowTop = 22;
constexpr int kRowStep = 20;
// With five rows this is 22 + 5 * 20 + 4 = 126.
constexpr int kControlsTop = kRowTop + LayersPanel::kRows * kRowStep + 4;

int Percent(float share)
{
    // Rounds to nearest, since a share such as 0.29 may land just under 29 once multiplied and
    // truncation would show 28.
    return static_cast<int>(std::lround(share * 100.0f));
}

}  // namespace

void LayersPanel::Init(CDXUTDialogResourceManager* manager)
{
    dialog.Init(manager);
    // The dialog hands this pointer back to OnEvent, so the panel has to stay at the same address
    // while the dialog is in use.
    dialog.SetCallback(OnEvent, this);
    dialog.SetVisible(false);
    dialog.SetSize(kWidth, kHeight);
    dialog.SetBackgroundColors(kLayersPanelColour);
    dialog.AddStatic(kTitle, L"Layers", 0, 0, 100, 18);
    dialog.AddButton(kBrush, L"Brush", kWidth - 60, 0, 60, 18);
    for (int row = 0; row < kRows; ++row) {
        const int y = kRowTop + row * kRowStep;
        dialog.AddCheckBox(kFirstEye + row, L"", 0, y, 112, 18);
        dialog.AddButton(kFirstPick + row, L"", 116, y, kWidth - 116, 18);
    }
    dialog.AddStatic(kStrengthLabel, L"", 0, kControlsTop, 88, 18);
    dialog.AddSlider(kStrength, 90, kControlsTop, kWidth - 90, 18, 0, 100, 100);
    dialog.AddButton(kUp, L"Up", 0, kControlsTop + 24, 34, 20);
    dialog.AddButton(kDown, L"Down", 37, kControlsTop + 24, 42, 20);
    dialog.AddButton(kDuplicate, L"Copy", 82, kControlsTop + 24, 40, 20);
    dialog.AddButton(kDelete, L"Delete", 125, kControlsTop + 24, 45, 20);
    // Where the rows stand, while there are none.
    dialog.AddStatic(kNote, L"", 0, kRowTop, kWidth, 18);
}

std::optional<size_t> LayersPanel::LayerOfRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= layerCount)
        return std::nullopt;
    // Rows run top first, the stack bottom first: with 7 layers, row 0 is layer 6 and row 4 is
    // layer 2.
    return layerCount - 1 - static_cast<size_t>(row);
}

void LayersPanel::ShowStack(const LayerStack& stack)
{
    // Set before anything else because LayerOfRow and HandleEvent measure rows and moves against
    // this count.
    layerCount = stack.layers.size();
    // A pick past the end of a shortened stack is dropped, and the topmost layer then takes its
    // place.
    if (picked && *picked >= layerCount)
        picked.reset();
    if (!picked && layerCount > 0)
        picked = layerCount - 1;
    for (int row = 0; row < kRows; ++row) {
        const std::optional<size_t> layer = LayerOfRow(row);
        CDXUTCheckBox* eye = dialog.GetCheckBox(kFirstEye + row);
        CDXUTButton* pick = dialog.GetButton(kFirstPick + row);
        if (!eye || !pick)
            continue;
        eye->SetVisible(layer.has_value());
        pick->SetVisible(layer.has_value());
        if (!layer)
            continue;
        const Layer& shown = stack.layers[*layer];
        eye->SetText(Utf8ToWide(shown.name.c_str()).c_str());
        eye->SetChecked(shown.visible);
        const std::string percent = std::to_string(Percent(shown.strength)) + "%";
        // Square brackets mark the picked row.
        pick->SetText(Utf8ToWide((layer == picked ? "[" + percent + "]" : percent).c_str()).c_str());
    }
    CDXUTSlider* slider = dialog.GetSlider(kStrength);
    if (picked) {
        const Layer& layer = stack.layers[*picked];
        // When the pick has changed, the slider is loaded from the layer first. Otherwise the
        // value left from the previous layer would be taken for a change to this one. Once they
        // belong together, a difference means the user moved it: slider 40 against strength 0.75
        // gives an edit of 0.40, and after that is applied both read 40 and no further edit
        // arises. An edit still waiting is not overwritten.
        if (slider && sliderLayer != picked) {
            slider->SetValue(Percent(layer.strength));
            sliderLayer = picked;
        } else if (slider && !slider->IsDragging() && slider->GetValue() != Percent(layer.strength) && !edit) {
            // Let go: a slider re-bakes once, not at every step of a drag.
            edit = LayerEdit{LayerEdit::Kind::Strength, *picked, static_cast<float>(slider->GetValue()) / 100.0f};
        }
        SetStaticText(dialog, kStrengthLabel, "Strength " + std::to_string(slider ? slider->GetValue() : 100) + "%");
        SetStaticText(dialog, kNote, "");
    } else {
        SetStaticText(dialog, kStrengthLabel, "");
        SetStaticText(dialog, kNote, "A new base keeps strokes here");
    }
    // Layers past the rows lie below them: the title counts them.
    SetStaticText(dialog, kTitle, layerCount > kRows ? "Layers (" + std::to_string(layerCount - kRows) + " below)" : "Layers");
    for (const int id : {kStrength, kUp, kDown, kDuplicate, kDelete})
        if (CDXUTControl* control = dialog.GetControl(id))
            control->SetVisible(picked.has_value());
}

void LayersPanel::OnEvent(UINT, int controlId, CDXUTControl*, void* context)
{
    static_cast<LayersPanel*>(context)->HandleEvent(controlId);
}

void LayersPanel::HandleEvent(int controlId)
{
    if (controlId == kBrush) {
        brushAsked = true;
        return;
    }
    if (controlId >= kFirstEye && controlId < kFirstEye + kRows) {
        const std::optional<size_t> layer = LayerOfRow(controlId - kFirstEye);
        const CDXUTCheckBox* eye = dialog.GetCheckBox(controlId);
        // The kind follows the box's present state. The strength is filler, as LayerStack::Apply
        // reads it for Strength edits only.
        if (layer && eye)
            edit = LayerEdit{eye->GetChecked() ? LayerEdit::Kind::Show : LayerEdit::Kind::Hide, *layer, 1.0f};
        return;
    }
    if (controlId >= kFirstPick && controlId < kFirstPick + kRows) {
        if (const std::optional<size_t> layer = LayerOfRow(controlId - kFirstPick)) {
            // Only the pick moves here; sliderLayer keeps the old layer, which makes the next
            // ShowStack reload the slider. An edit not yet consumed is dropped.
            picked = layer;
            edit.reset();
        }
        return;
    }
    if (!picked)
        return;
    // The pick follows the layer it moves.
    if (controlId == kUp && *picked + 1 < layerCount) {
        // The bounds match those in LayerStack::Apply, so the pick does not move for a refused
        // edit. Moving sliderLayer along with it tells ShowStack that the slider already belongs
        // to this layer.
        edit = LayerEdit{LayerEdit::Kind::Raise, *picked, 1.0f};
        sliderLayer = picked = *picked + 1;
    } else if (controlId == kDown && *picked > 0) {
        edit = LayerEdit{LayerEdit::Kind::Lower, *picked, 1.0f};
        sliderLayer = picked = *picked - 1;
    } else if (controlId == kDuplicate) {
        edit = LayerEdit{LayerEdit::Kind::Duplicate, *picked, 1.0f};
        // The copy lands one above its source, so the pick goes to the copy.
        sliderLayer = picked = *picked + 1;
    } else if (controlId == kDelete) {
        edit = LayerEdit{LayerEdit::Kind::Remove, *picked, 1.0f};
        // With no pick left, the next ShowStack chooses the topmost layer and loads the slider
        // from it.
        picked.reset();
        sliderLayer.reset();
    }
}

CDXUTCheckBox* LayersPanel::EyeBox(int row) const { return dialog.GetCheckBox(kFirstEye + row); }
CDXUTButton* LayersPanel::PickButton(int row) const { return dialog.GetButton(kFirstPick + row); }
CDXUTButton* LayersPanel::DeleteButton() const { return dialog.GetButton(kDelete); }
