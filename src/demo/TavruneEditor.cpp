// The demo's side of the editor: the brush panel beside the lab, the mouse and keys that drive
// the brushes (the left button brushes in brush mode while the right one turns the camera),
// the ground under the cursor, the ring drawn there, thumbnails that follow the edits, and the
// questions asked before unsaved edits are thrown away.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuitRequest.h"
#include "diagnostics/Utilities.h"
#include "editor/GroundPick.h"
#include "terrain/Terrain.h"

namespace {

constexpr int kWheelNotch = 120;
constexpr float kRadiusPerNotch = 1.15f;
constexpr const char* kWaitForErosion = "The erosion is still carving the terrain; edits wait until it ends";

// The kit quits by itself after -quitafterframe: nobody is there to answer. (After
// -quitaftertime it sends its close again every frame, which answers the question at once.)
bool QuitsOnItsOwn()
{
    for (std::string argument : DXUTGetCommandLineArguments()) {
        std::transform(argument.begin(), argument.end(), argument.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
            argument.compare(1, 14, "quitafterframe") == 0)
            return true;
    }
    return false;
}

}  // namespace

void Tavrune::InitEditor()
{
    brushPanel.Init(&dialogResourceManager, &editor);
    clientDialogs.push_back(&brushPanel.Dialog());
}

void Tavrune::OnEditorMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        cursor = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        break;
    case WM_LBUTTONDOWN:
        cursor = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        leftHeld = true;
        break;
    case WM_LBUTTONUP:
        leftHeld = false;
        break;
    case WM_CAPTURECHANGED:
        leftHeld = false;
        break;
    case WM_MOUSEWHEEL:
        if ((LOWORD(wParam) & MK_CONTROL) != 0 || controlHeld) {
            const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(kWheelNotch);
            editor.settings.radius = (editor.settings.radius * std::pow(kRadiusPerNotch, notches));
            editor.settings = editor.settings.Clamped();
        }
        break;
    default:
        break;
    }
}

void Tavrune::OnEditorKey(UINT key, bool keyDown)
{
    if (key == VK_SHIFT)
        shiftHeld = keyDown;
    if (!keyDown)
        return;
    if (controlHeld && key == 'Z')
        shiftHeld ? RedoEdit() : UndoEdit();
    else if (controlHeld && key == 'Y')
        RedoEdit();
    else if (key == 'B')
        editor.SetBrushMode(!editor.BrushMode());
    else if (editor.BrushMode() && key >= '1' && key <= '9') {
        // In brush mode a digit picks the ground to paint, as its swatch's button does.
        editor.settings.ground = static_cast<int>(key - '1');
        editor.settings.mode = BrushMode::Paint;
    }
}

void Tavrune::UndoEdit()
{
    if (labErosion.Running()) {
        ShowStatus(kWaitForErosion);
        return;
    }
    const bool undone = editor.Undo();
    if (undone)
        RefreshCombinedThumbnail();
    ShowStatus(undone ? "Undone" : "Nothing to undo");
}

void Tavrune::RedoEdit()
{
    if (labErosion.Running()) {
        ShowStatus(kWaitForErosion);
        return;
    }
    const bool redone = editor.Redo();
    if (redone)
        RefreshCombinedThumbnail();
    ShowStatus(redone ? "Redone" : "Nothing to redo");
}

void Tavrune::RefreshCombinedThumbnail()
{
    scene.RefreshCombinedTexture(device);
}

void Tavrune::UpdateEditor(double time, float elapsed)
{
    editorTime = time;
    if (brushPanel.TakeUndo())
        UndoEdit();
    if (brushPanel.TakeRedo())
        RedoEdit();
    // In brush mode the left button brushes and the right one turns the camera.
    if (rotatesWithLeft == editor.BrushMode()) {
        rotatesWithLeft = !editor.BrushMode();
        camera.SetRotateButtons(rotatesWithLeft, false, !rotatesWithLeft);
    }
    brushPanel.SetVisible(lab.IsOpen());
    if (scene.terrain && swatchesOf != scene.terrain.get()) {
        swatchesOf = scene.terrain.get();
        std::array<D3DCOLOR, 9> colours{};
        for (size_t g = 0; g < colours.size(); ++g)
            colours[g] = MeanColour(g < scene.terrain->splatTextures.size() ? scene.terrain->splatTextures[g] : nullptr);
        brushPanel.SetGroundColours(colours);
    }
    // Under the host's panel, at its left edge.
    const int panelX = static_cast<int>(backBufferWidth) - BrushPanel::kWidth;
    brushPanel.SetLocation(std::max(panelX, 0), 292);

    groundUnderCursor.reset();
    if (scene.terrain && cursor.x >= 0 && cursor.y >= 0) {
        if (const std::optional<PickRay> ray =
                RayThroughPixel(camera, static_cast<float>(cursor.x), static_cast<float>(cursor.y),
                                static_cast<int>(backBufferWidth), static_cast<int>(backBufferHeight)))
            groundUnderCursor = PickGround(*scene.terrain, *ray);
    }
    // The lab's erosion writes the whole height map every few steps: a stroke or an undo made
    // meanwhile would be overwritten, so the brush waits until the erosion has ended.
    const bool brushing = leftHeld && editor.BrushMode() && !labErosion.Running();
    const EditorFrame frame = editor.Update(time, elapsed, groundUnderCursor, brushing, shiftHeld);
    if (frame.heightsChanged && frame.strokeEnded)
        RefreshCombinedThumbnail();
    if (brushPanel.IsVisible())
        brushPanel.ShowState();
}

void Tavrune::RenderBrushRing()
{
    if (!editor.BrushMode() || !groundUnderCursor || !line || !scene.imageHeightMap)
        return;
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, camera.GetViewMatrix(), camera.GetProjMatrix());
    const BrushSettings s = editor.settings.Clamped();
    const D3DCOLOR colour = s.mode == BrushMode::Raise && shiftHeld ? 0xFFFF7050 : 0xFFFFFFFF;
    line->SetWidth(2.0f);
    line->Begin();
    for (const auto& run : BrushRingOnScreen(*scene.imageHeightMap, groundUnderCursor->x, groundUnderCursor->z, s.radius,
                                             viewProjection, static_cast<int>(backBufferWidth),
                                             static_cast<int>(backBufferHeight)))
        line->Draw(run.data(), static_cast<DWORD>(run.size()), colour);
    line->End();
}

void Tavrune::QueueEditorLine()
{
    // With the lab open the brush panel says the same, and a longer statistics block would run
    // into the lab's panel below it.
    if ((!editor.BrushMode() && !editor.HasUnsavedEdits()) || brushPanel.IsVisible())
        return;
    const BrushSettings s = editor.settings.Clamped();
    std::snprintf(textBuffer, sizeof(textBuffer), "%s%s%s", editor.BrushMode() ? "Brush: " : "",
                  editor.BrushMode() ? BrushModeName(s.mode) : "", editor.HasUnsavedEdits() ? "  (unsaved edits)" : "");
    AddHudLine(textBuffer);
}

bool Tavrune::ConfirmDiscardForBuild()
{
    if (buildQuestion.Confirm(editor.HasUnsavedEdits(), editorTime))
        return true;
    LOG_INFO("A new terrain would throw away unsaved edits: asked first");
    ShowOutcome("Unsaved edits: press again within 5 s to throw them away and build a new terrain");
    return false;
}

bool Tavrune::QuitHeldBack()
{
    if (!editor.HasUnsavedEdits() || QuitRequested() || QuitsOnItsOwn())
        return false;
    if (quitQuestion.Confirm(true, editorTime))
        return false;
    LOG_INFO("Quitting would throw away unsaved edits: asked first");
    ShowOutcome("Unsaved edits: press Escape (or close) again within 5 s to quit without them");
    return true;
}
