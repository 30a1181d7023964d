// The editor as the program drives it: the Brush panel beside the lab, the mouse and keys that
// drive the brushes (in brush mode the left button brushes while the right one turns the
// camera), the ground under the cursor found through the patches, the ring drawn there, the
// HUD line, undo and redo, and the questions asked before unsaved edits are thrown away. What
// the rest of the program shows or refreshes in answer it is told through the Host callbacks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "camera/Camera.h"
#include "editor/BrushPanel.h"
#include "editor/DiscardQuestion.h"
#include "editor/TerrainEditor.h"
#include "platform/framework/DXUTgui.h"

class EditorController {
public:
    struct Host {
        std::function<void(const std::string&)> showStatus;   // two seconds in the HUD
        std::function<void(const std::string&)> showOutcome;  // an outcome the user waited for
        // The heights changed for good (a stroke ended, an undo): pictures of them follow.
        std::function<void()> heightsChanged;
        // Whether something else is writing the whole height map (the lab's erosion): edits wait.
        std::function<bool()> heightsBusy;
        // Whether hand work kept in the layer stack waits for a save.
        std::function<bool()> handWorkUnsaved;
    };

    void Init(CDXUTDialogResourceManager* manager, Host host);
    CDXUTDialog& PanelDialog() { return brushPanel.Dialog(); }
    // The Brush panel's Layers button, pressed since the last call.
    bool ConsumeLayersRequest() { return brushPanel.ConsumeLayersRequest(); }
    bool PanelVisible() const { return brushPanel.IsVisible(); }

    // The window's mouse messages and keys, as the host hands them on.
    void OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool controlHeld);
    void OnKey(UINT key, bool keyDown, bool controlHeld);

    // A frame's work before drawing: the panel's requests, the camera's buttons, the panel's
    // place and swatches, the ground under the cursor and the brush's step.
    struct Frame {
        double time = 0.0;
        float elapsed = 0.0f;
        Terrain* terrain = nullptr;
        int backBufferWidth = 0;
        int backBufferHeight = 0;
        bool labOpen = false;
        // Another panel (the layers') stands in the Brush panel's place.
        bool panelReplaced = false;
    };
    void Update(const Frame& frame, Camera& camera);
    // The ring on the ground under the cursor, in brush mode.
    void RenderBrushRing(ID3DXLine* line, const Camera& camera, const HeightMap* ground, int backBufferWidth,
                         int backBufferHeight) const;
    // The HUD's line on the brush and unsaved edits; none while the Brush panel says the same or
    // the Layers panel stands in its place.
    std::optional<std::string> HudLine() const;

    void Undo();
    void Redo();
    // False, with the question shown, when a build would throw away unsaved edits unasked.
    bool ConfirmDiscardForBuild();
    // True, with the question shown, while quitting would throw away unsaved edits unasked.
    bool HoldBackQuit(bool quitRequested);

    // The ground under the cursor this frame, found through the patches; none off the terrain.
    std::optional<D3DXVECTOR3> GroundUnderCursor() const { return groundUnderCursor; }
    TerrainEditor& Editor() { return editor; }
    const TerrainEditor& Editor() const { return editor; }

private:
    // Strokes since the last save, or hand work in the stack no save has written.
    bool Unsaved() const { return editor.HasUnsavedEdits() || host.handWorkUnsaved(); }
    // An undo or a redo, unless the heights are busy; says in the HUD what it did.
    void StepHistory(const std::function<bool()>& step, const char* done, const char* nothing);

    TerrainEditor editor;
    BrushPanel brushPanel;
    Host host;
    POINT cursor{-1, -1};
    bool leftHeld = false;
    bool shiftHeld = false;
    bool rotatesWithLeft = true;
    double time = 0.0;
    std::optional<D3DXVECTOR3> groundUnderCursor;
    DiscardQuestion buildQuestion;
    // The lab is open with another panel in the Brush panel's place: the HUD stays as it is
    // with the lab open, without the brush's line.
    bool panelReplaced = false;
    DiscardQuestion quitQuestion;
    // The terrain whose grounds the panel's swatches show (compared, never read).
    const Terrain* swatchesOf = nullptr;
};
