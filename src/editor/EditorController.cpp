/*
 * Turns window messages and frames into brush strokes, undo steps and warnings about unsaved
 * edits. Mouse messages and the Shift key mostly just record state; Update, once a frame, uses it
 * to find the ground under the cursor and step the editor. RenderBrushRing draws at the point that
 * Update last stored, so it belongs after Update in a frame. Undo and redo, from keys or panel,
 * both pass through StepHistory, which refuses while the heights are busy. The two discard
 * questions measure their waiting time by the clock of the last Update.
 */
#include "editor/EditorController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "diagnostics/Logger.h"
#include "editor/GroundPick.h"
#include "terrain/Terrain.h"

namespace {

// Windows reports 120 wheel units for one notch; finer wheels send smaller steps.
constexpr int kWheelNotch = 120;
constexpr float kRadiusPerNotch = 1.15f;
constexpr const char* kWaitForErosion = "The erosion is still carving the terrain; edits wait until it ends";
// Under the host's panel, at its left edge.
constexpr int kPanelTop = 292;

// The kit quits by itself after -quitafterframe: nobody is there to answer. (After
// -quitaftertime it sends its close again every frame, which answers the question at once.)
bool QuitsOnItsOwn()
{
    // Each argument is copied, so lowering its case leaves the program's own list alone.
    for (std::string argument : DXUTGetCommandLineArguments()) {
        std::transform(argument.begin(), argument.end(), argument.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Only the start is compared, so an argument with a value after the name, such as
        // /QuitAfterFrame:10, matches too. The size test comes first because an empty argument has
        // no first character to look at.
        if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
            argument.compare(1, 14, "quitafterframe") == 0)
            return true;
    }
    return false;
}

}  // namespace

// Must run before the other calls: the host's five callbacks are called without a test, and an
// empty std::function throws when called.
void EditorController::Init(CDXUTDialogResourceManager* manager, Host newHost)
{
    host = std::move(newHost);
    brushPanel.Init(manager, &editor);
}

void EditorController::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool controlHeld)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // The coordinates are signed: while the mouse is captured they can go negative, and Update
        // then picks no ground.
        cursor = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        break;
    case WM_LBUTTONDOWN:
        cursor = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        leftHeld = true;
        break;
    case WM_LBUTTONUP:
    // Losing the capture counts as a release, because the button-up message may then go to another
    // window and the brush would go on by itself.
    case WM_CAPTURECHANGED:
        leftHeld = false;
        break;
    // The cursor is not taken from this message, since a wheel message carries screen coordinates
    // and not client ones.
    case WM_MOUSEWHEEL:
        if ((LOWORD(wParam) & MK_CONTROL) != 0 || controlHeld) {
            const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(kWheelNotch);
            // The radius grows by a factor, so a step feels alike at any size and steps add up:
            // two notches give 1.15 x 1.15 = 1.3225, and two half notches (60 units each) give the
            // same 1.15 as a whole one. A notch back divides by 1.15. Clamping afterwards keeps
            // the result in range.
            editor.settings.radius = (editor.settings.radius * std::pow(kRadiusPerNotch, notches));
            editor.settings = editor.settings.Clamped();
        }
        break;
    default:
        break;
    }
}

void EditorController::OnKey(UINT key, bool keyDown, bool controlHeld)
{
    // Shift is handled before key releases are dropped; otherwise it would stay held after the
    // first press.
    if (key == VK_SHIFT)
        shiftHeld = keyDown;
    if (!keyDown)
        return;
    if (controlHeld && key == 'Z')
        shiftHeld ? Redo() : Undo();
    else if (controlHeld && key == 'Y')
        Redo();
    else if (key == 'B')
        editor.SetBrushMode(!editor.BrushMode());
    else if (editor.BrushMode() && key >= '1' && key <= '9') {
        // In brush mode a digit picks the ground to paint, as its swatch's button does.
        editor.settings.ground = static_cast<int>(key - '1');
        editor.settings.mode = BrushMode::Paint;
    }
}

void EditorController::Undo()
{
    StepHistory([this] { return editor.Undo(); }, "Undone", "Nothing to undo");
}

void EditorController::Redo()
{
    StepHistory([this] { return editor.Redo(); }, "Redone", "Nothing to redo");
}

void EditorController::StepHistory(const std::function<bool()>& step, const char* done, const char* nothing)
{
    // Checked before the step runs, so a refused undo leaves the history where it was and can be
    // asked for again.
    if (host.heightsBusy()) {
        host.showStatus(kWaitForErosion);
        return;
    }
    // The step reports only whether it did something, not which map it touched, so the host is
    // told of changed heights after any successful step.
    const bool stepped = step();
    if (stepped)
        host.heightsChanged();
    host.showStatus(stepped ? done : nothing);
}

void EditorController::Update(const Frame& frame, Camera& camera)
{
    time = frame.time;
    if (brushPanel.ConsumeUndoRequest())
        Undo();
    if (brushPanel.ConsumeRedoRequest())
        Redo();
    // The left button turns the camera exactly when brush mode is off, so equal values mean the
    // mode has changed since the last frame. Switching it on makes true == true: the flag becomes
    // false and rotation moves to the right button. The camera is called only on such a change.
    if (rotatesWithLeft == editor.BrushMode()) {
        rotatesWithLeft = !editor.BrushMode();
        camera.SetRotateButtons(rotatesWithLeft, false, !rotatesWithLeft);
    }
    brushPanel.SetVisible(frame.labOpen && !frame.panelReplaced);
    panelReplaced = frame.labOpen && frame.panelReplaced;
    // The swatches are worked out again only when the terrain pointer changes, not in each frame.
    if (frame.terrain && swatchesOf != frame.terrain) {
        swatchesOf = frame.terrain;
        std::array<D3DCOLOR, 9> colours{};
        for (size_t g = 0; g < colours.size(); ++g)
            colours[g] = MeanColour(g < frame.terrain->SplatTextures().size() ? frame.terrain->SplatTextures()[g] : nullptr);
        brushPanel.SetGroundColours(colours);
    }
    brushPanel.SetLocation(std::max(frame.backBufferWidth - BrushPanel::kWidth, 0), kPanelTop);

    // Cleared first, so a frame without a hit neither brushes nor draws a ring at the previous
    // spot.
    groundUnderCursor.reset();
    if (frame.terrain && cursor.x >= 0 && cursor.y >= 0) {
        if (const std::optional<PickRay> ray = RayThroughPixel(camera, static_cast<float>(cursor.x),
                                                               static_cast<float>(cursor.y), frame.backBufferWidth,
                                                               frame.backBufferHeight))
            groundUnderCursor = PickGround(*frame.terrain, *ray);
    }
    // The lab's erosion writes the whole height map every few steps: a stroke or an undo made
    // meanwhile would be overwritten, so the brush waits until the erosion has ended.
    const bool brushing = leftHeld && editor.BrushMode() && !host.heightsBusy();
    // Called in idle frames too: brushing turning false is how the editor learns that the button
    // came up, brush mode ended or the heights became busy.
    const EditorFrame edited = editor.Update(frame.time, frame.elapsed, groundUnderCursor, brushing, shiftHeld);
    // Changes in mid-stroke are not announced; the host hears once, in the frame the stroke ends.
    if (edited.heightsChanged && edited.strokeEnded)
        host.heightsChanged();
    brushPanel.SetHandWorkUnsaved(host.handWorkUnsaved());
    if (brushPanel.IsVisible())
        brushPanel.ShowState();
}

void EditorController::RenderBrushRing(ID3DXLine* line, const Camera& camera, const HeightMap* ground,
                                       int backBufferWidth, int backBufferHeight) const
{
    if (!editor.BrushMode() || !groundUnderCursor || !line || !ground)
        return;
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, camera.GetViewMatrix(), camera.GetProjMatrix());
    // Clamped as ApplyPaintDab clamps its settings, so the ring shows the radius that is really
    // painted.
    const BrushSettings s = editor.settings.Clamped();
    const D3DCOLOR colour = s.mode == BrushMode::Raise && shiftHeld ? 0xFFFF7050 : 0xFFFFFFFF;
    line->SetWidth(2.0f);
    line->Begin();
    // Each run gets its own Draw, which joins all the points it is given; one call would draw a
    // line across the gaps.
    for (const auto& run : BrushRingOnScreen(*ground, groundUnderCursor->x, groundUnderCursor->z, s.radius,
                                             viewProjection, backBufferWidth, backBufferHeight))
        line->Draw(run.data(), static_cast<DWORD>(run.size()), colour);
    line->End();
}

std::optional<std::string> EditorController::HudLine() const
{
    // With the lab open the brush panel says the same, and a longer statistics block would run
    // into the lab's panel below it.
    if ((!editor.BrushMode() && !Unsaved()) || brushPanel.IsVisible() || panelReplaced)
        return std::nullopt;
    const BrushSettings s = editor.settings.Clamped();
    std::string line;
    if (editor.BrushMode())
        line = std::string("Brush: ") + BrushModeName(s.mode);
    if (Unsaved())
        line += "  (unsaved edits)";
    return line;
}

bool EditorController::ConfirmDiscardForBuild()
{
    // Builds and quitting have separate questions, so a yes to one never answers the other.
    if (buildQuestion.Confirm(Unsaved(), time))
        return true;
    LOG_INFO("A new terrain would throw away unsaved edits: asked first");
    host.showOutcome("Unsaved edits: press again within 5 s to throw them away and build a new terrain");
    return false;
}

bool EditorController::HoldBackQuit(bool quitRequested)
{
    // These cases return before the question is touched, so they do not start its waiting time.
    // The command line is searched only when the first two tests have not settled it.
    if (!Unsaved() || quitRequested || QuitsOnItsOwn())
        return false;
    if (quitQuestion.Confirm(true, time))
        return false;
    LOG_INFO("Quitting would throw away unsaved edits: asked first");
    host.showOutcome("Unsaved edits: press Escape (or close) again within 5 s to quit without them");
    return true;
}
