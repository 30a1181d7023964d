// Control ids are the panel's own; sliders hold whole numbers, so strength and falloff are
// percentages and the radius whole world units.
#include "editor/BrushPanel.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "editor/TerrainEditor.h"
#include "platform/framework/DialogText.h"

namespace {

// Builds the brush controls and keeps them and the editor's settings in step, in both directions.
// A control's event arrives at OnEvent, goes on to HandleEvent, which changes the settings or
// raises a request flag, and ends in ShowState, which writes the editor's state back to the
// controls. Undo, redo and layers are not carried out here: their flags wait until the owner
// consumes them. Init has to run first, since without an editor the handlers return at once.
enum ControlId : int {
    kBrushMode = 1,
    kFirstMode = 10,  // kBrushModeCount of them
    kRadiusLabel = 20,
    kRadius,
    kStrengthLabel,
    kStrength,
    kFalloffLabel,
    kFalloff,
    kSwatches,
    kFirstGround = 30,  // nine of them
    kUndo = 40,
    kRedo,
    kEdits,
    kLayers,
};

constexpr D3DCOLOR kBrushPanelColour = 0xFF1E2630;
constexpr int kSwatchSide = 17;
constexpr int kSwatchTop = 152;
constexpr int kRadiusSliderMax = 100;
constexpr const wchar_t* kModeLabels[kBrushModeCount] = {L"Raise", L"Smooth", L"Flatten", L"Roughen", L"Paint"};

// Rounds instead of cutting, so a share set from the slider as 57 / 100 reads back as 57 even if
// the product falls slightly below it.
int Percent(float share)
{
    return static_cast<int>(std::lround(share * 100.0f));
}

}  // namespace

D3DCOLOR MeanColour(IDirect3DTexture9* texture)
{
    constexpr D3DCOLOR kGrey = 0xFF808080;
    if (!texture)
        return kGrey;
    // The last level is the smallest, so few texels are read and they already stand for the whole
    // picture.
    const DWORD level = texture->GetLevelCount() - 1;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->GetLevelDesc(level, &desc)) ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) ||
        FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
        return kGrey;
    // Indexed in memory order, which for these two formats is blue, green, red; the result
    // therefore takes red from sums[2]. The fourth byte is skipped.
    unsigned long long sums[3] = {0, 0, 0};
    for (UINT z = 0; z < desc.Height; ++z) {
        const auto* row = static_cast<const BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(z) * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += row[4 * x + c];
    }
    texture->UnlockRect(level);
    const unsigned long long count = static_cast<unsigned long long>(desc.Width) * desc.Height;
    return D3DCOLOR_XRGB(static_cast<unsigned>(sums[2] / count), static_cast<unsigned>(sums[1] / count),
                         static_cast<unsigned>(sums[0] / count));
}

void BrushPanel::Init(CDXUTDialogResourceManager* manager, TerrainEditor* newEditor)
{
    // Set before anything else because the closing ShowState does nothing without an editor, and
    // it is what fills the empty labels and replaces the sliders' starting value of 50.
    editor = newEditor;
    groundColours.fill(0xFF808080);
    dialog.Init(manager);
    dialog.SetCallback(OnEvent, this);
    dialog.SetVisible(false);
    dialog.SetSize(kWidth, kHeight);
    dialog.SetBackgroundColors(kBrushPanelColour);

    dialog.AddCheckBox(kBrushMode, L"Brush (B)", 0, 0, 104, 18);
    dialog.AddButton(kLayers, L"Layers", kWidth - 60, 0, 60, 18);
    // Two columns, filled row by row: mode 3 lands at x 86, y 42, and mode 4 alone at x 0, y 62.
    for (int k = 0; k < kBrushModeCount; ++k)
        dialog.AddCheckBox(kFirstMode + k, kModeLabels[k], (k % 2) * 86, 22 + (k / 2) * 20, 84, 18);
    const int labels[3] = {kRadiusLabel, kStrengthLabel, kFalloffLabel};
    const int sliders[3] = {kRadius, kStrength, kFalloff};
    for (int k = 0; k < 3; ++k) {
        const int y = 86 + 22 * k;
        dialog.AddStatic(labels[k], L"", 0, y, 88, 18);
        // The radius starts at 1, the smallest the settings allow; strength and falloff run from 0
        // to 100 percent.
        dialog.AddSlider(sliders[k], 90, y, kWidth - 90, 18, k == 0 ? 1 : 0, k == 0 ? kRadiusSliderMax : 100, 50);
    }
    dialog.AddCanvas(kSwatches, 0, kSwatchTop, 9 * (kSwatchSide + 1), kSwatchSide);
    for (int g = 0; g < 9; ++g) {
        const wchar_t label[2] = {static_cast<wchar_t>(L'1' + g), 0};
        dialog.AddButton(kFirstGround + g, label, g * (kSwatchSide + 1), kSwatchTop + kSwatchSide + 2, kSwatchSide, 18);
    }
    dialog.AddButton(kUndo, L"Undo", 0, kSwatchTop + 42, 83, 20);
    dialog.AddButton(kRedo, L"Redo", 87, kSwatchTop + 42, 83, 20);
    dialog.AddStatic(kEdits, L"", 0, kSwatchTop + 66, kWidth, 18);
    ShowState();
}

void BrushPanel::SetGroundColours(const std::array<D3DCOLOR, 9>& colours)
{
    groundColours = colours;
    DrawSwatches();
}

// Redraws all nine swatches from nothing, so the old choice's frame goes with the old shapes. The
// chosen ground gets a white square first and its colour on top, inset by 3: of 17 pixels, 11 show
// the colour and 3 on each side stay white.
void BrushPanel::DrawSwatches()
{
    CDXUTCanvas* canvas = dialog.GetCanvas(kSwatches);
    if (!canvas || !editor)
        return;
    canvas->ClearShapes();
    const int chosen = editor->settings.Clamped().ground;
    for (int g = 0; g < 9; ++g) {
        const int x = g * (kSwatchSide + 1);
        if (g == chosen)
            canvas->AddRect({x, 0, x + kSwatchSide, kSwatchSide}, 0xFFFFFFFF);
        const int inset = g == chosen ? 3 : 1;
        canvas->AddRect({x + inset, inset, x + kSwatchSide - inset, kSwatchSide - inset}, groundColours[static_cast<size_t>(g)]);
    }
}

void BrushPanel::ShowState()
{
    if (!editor)
        return;
    // A clamped copy, so the controls show values in range even when the settings themselves are
    // not.
    const BrushSettings s = editor->settings.Clamped();
    if (CDXUTCheckBox* box = dialog.GetCheckBox(kBrushMode))
        box->SetChecked(editor->BrushMode());
    // Makes the check boxes act as one group: the current mode's box is checked and the others are
    // cleared.
    for (int k = 0; k < kBrushModeCount; ++k)
        if (CDXUTCheckBox* box = dialog.GetCheckBox(kFirstMode + k))
            box->SetChecked(static_cast<int>(s.mode) == k);
    char text[64];
    std::snprintf(text, sizeof(text), "Radius %.0f", static_cast<double>(s.radius));
    SetStaticText(dialog, kRadiusLabel, text);
    std::snprintf(text, sizeof(text), "Strength %d%%", Percent(s.strength));
    SetStaticText(dialog, kStrengthLabel, text);
    std::snprintf(text, sizeof(text), "Falloff %d%%", Percent(s.falloff));
    SetStaticText(dialog, kFalloffLabel, text);
    // A slider being dragged is left alone, so that a refresh does not move the thumb under the
    // user's hand.
    if (CDXUTSlider* slider = dialog.GetSlider(kRadius); slider && !slider->IsDragging())
        slider->SetValue(static_cast<int>(std::lround(s.radius)));
    if (CDXUTSlider* slider = dialog.GetSlider(kStrength); slider && !slider->IsDragging())
        slider->SetValue(Percent(s.strength));
    if (CDXUTSlider* slider = dialog.GetSlider(kFalloff); slider && !slider->IsDragging())
        slider->SetValue(Percent(s.falloff));
    // Strokes come before hand work, which is mentioned just when no stroke is unsaved. Redo is
    // what lies above the undo depth: with 5 strokes of which 2 are undone, the text says undo 3,
    // redo 2.
    const EditHistory& history = editor->History();
    if (editor->HasUnsavedEdits())
        std::snprintf(text, sizeof(text), "Unsaved: undo %d, redo %d", static_cast<int>(history.UndoDepth()),
                      static_cast<int>(history.Depth() - history.UndoDepth()));
    else if (handWorkUnsaved)
        std::snprintf(text, sizeof(text), "Unsaved hand work in layers");
    else
        std::snprintf(text, sizeof(text), "No unsaved edits");
    SetStaticText(dialog, kEdits, text);
    DrawSwatches();
}

// The context is the panel's own address, given to the dialog in Init, so the panel must stay
// where it is while the dialog can send events.
void BrushPanel::OnEvent(UINT, int controlId, CDXUTControl*, void* context)
{
    static_cast<BrushPanel*>(context)->HandleEvent(controlId);
}

void BrushPanel::HandleEvent(int controlId)
{
    if (!editor)
        return;
    BrushSettings& s = editor->settings;
    if (controlId == kBrushMode) {
        if (CDXUTCheckBox* box = dialog.GetCheckBox(kBrushMode))
            editor->SetBrushMode(box->GetChecked());
    } else if (controlId >= kFirstMode && controlId < kFirstMode + kBrushModeCount) {
        // The id's offset from kFirstMode is the enum value, so id 12 is Flatten; the order of
        // kModeLabels must match BrushMode.
        s.mode = static_cast<BrushMode>(controlId - kFirstMode);
        // Picking a kind also turns the brush on, so one click is enough to start working.
        editor->SetBrushMode(true);
    } else if (controlId == kRadius) {
        s.radius = static_cast<float>(dialog.GetSlider(kRadius)->GetValue());
    } else if (controlId == kStrength) {
        s.strength = static_cast<float>(dialog.GetSlider(kStrength)->GetValue()) / 100.0f;
    } else if (controlId == kFalloff) {
        s.falloff = static_cast<float>(dialog.GetSlider(kFalloff)->GetValue()) / 100.0f;
    } else if (controlId >= kFirstGround && controlId < kFirstGround + 9) {
        // Grounds count from 0 while the buttons are labelled from 1: the button marked 5 has id
        // 34 and picks ground 4. Paint is chosen along with it, as the ground matters to that
        // mode.
        s.ground = controlId - kFirstGround;
        s.mode = BrushMode::Paint;
        editor->SetBrushMode(true);
    } else if (controlId == kUndo) {
        // A flag, not a count: two clicks before the owner collects it make one undo.
        undoAsked = true;
    } else if (controlId == kRedo) {
        redoAsked = true;
    } else if (controlId == kLayers) {
        layersAsked = true;
    }
    // Runs after every event, also to undo a check box's own toggle: clicking the current mode's
    // box would otherwise leave it unchecked.
    ShowState();
}

CDXUTCheckBox* BrushPanel::BrushModeBox() const { return dialog.GetCheckBox(kBrushMode); }
// Modes 0 to 4 map to ids 10 to 14, in BrushMode order.
CDXUTCheckBox* BrushPanel::ModeBox(int mode) const { return dialog.GetCheckBox(kFirstMode + mode); }
CDXUTButton* BrushPanel::GroundButton(int ground) const { return dialog.GetButton(kFirstGround + ground); }
CDXUTButton* BrushPanel::UndoButton() const { return dialog.GetButton(kUndo); }
const CDXUTStatic* BrushPanel::EditsBox() const { return dialog.GetStatic(kEdits); }
