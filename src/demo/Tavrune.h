// The demo: an App that builds a random terrain from a grey image times value noise, builds the
// same one again at every device reset and a new one on the space bar, and draws it with its
// statistics and a row of thumbnails of every intermediate map. It wires the rooms that do the
// work: the scene's build, export and opening (scene/), the lab (lab/) and the editor (editor/).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/App.h"
#include "demo/ControlsHelp.h"
#include "demo/DemoOptions.h"
#include "demo/StatusLine.h"
#include "editor/EditorController.h"
#include "lab/LabFrame.h"
#include "lab/TerrainLab.h"
#include "layers/LayersPanel.h"
#include "scene/SceneExport.h"
#include "scene/SceneSession.h"

// The controls the demo adds below the host's.
constexpr int kShowPatches = 7;
constexpr int kTerrainLabButton = 8;
constexpr int kControlsButton = 9;

class Tavrune : public App {
public:
    Tavrune();
    ~Tavrune() override;

    int InitClient() override;
    int ResetClient() override;
    void LostClient() override;
    void DestroyClient() override;
    void RenderClient(double time, float elapsed) override;
    void KeyboardClient(UINT key, bool keyDown, bool altDown) override;
    void FrameMoveClient(double time, float elapsed) override;
    void GUIEventClient(UINT event, int controlId, CDXUTControl* control) override;
    LRESULT MsgProcClient(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool QuitHeldBack() override;

    void ReleaseScene();
    // The builds a user starts, each cancellable with Escape during its progress frames (the
    // scene and the lab's settings then stay as they were): a new world (new noise, the lab's
    // settings and the sun kept), and the lab's settings with the same noise, drawing progress
    // frames only once the build has taken longer than a quarter of a second.
    void BuildNewWorld();
    void RebuildFromLab();

    // Where F5 and the lab's Export button export, under the working folder.
    static constexpr const char* kExportFolder = "export";
    // Exports before returning; returns the export's folder, empty when it failed.
    std::string ExportScene(const std::string& parentFolder);
    // Exports while the frames go on (F5, the lab, a save): the HUD shows its progress, then its
    // result; `onSucceeded` runs once every file is written.
    void StartExport(const std::string& parentFolder, std::function<void()> onSucceeded = {});
    // Waits for a running export to end (tests, the program's end).
    void FinishExport();
    bool Exporting() const { return exports.Busy(); }
    void RequestScreenshot();
    // Shows `text` in the HUD for two seconds from the next frame on.
    void ShowStatus(const std::string& text);
    // Shows an outcome the user waited for: at least four seconds and sixty frames.
    void ShowOutcome(const std::string& text);

    // The scene and its builds, opened folders and the lab's erosion in frames.
    SceneSession session;
    // Whether the ground under opaque overlays is left undrawn; tests compare frames both ways.
    bool masksGroundUnderOverlays = true;
    TerrainLab lab;
    ControlsHelp controlsHelp;
    // Opens an export folder (-load, the lab's Open, the file browser): its heights bit for bit,
    // its settings, sun and blend maps. A folder that cannot be read is refused with one line in
    // the lab, the HUD and the log, and the scene is kept; so is one whose build is cancelled.
    bool OpenTerrainFolder(const std::string& folder);
    // A folder is opened as an export folder, a file tried as the height source.
    void OpenPath(const std::string& path);
    // Ends the lab's erosion running on the scene, keeping its steps (an export, a build).
    void EndLabErosion() { session.EndErosion(device); }
    // Brushes on the terrain, with undo.
    EditorController editing;

private:
    explicit Tavrune(const DemoOptions& options);
    void TryHeightImage(const std::string& file);
    void ShowProblem(const std::string& problem);
    // The file browser: to open a height file or an export folder (Ctrl+O, the lab's Open), or
    // to choose the folder a save exports into (Ctrl+S, the lab's Save).
    void OpenBrowser(bool save);
    void HandleBrowserChoice();
    // The frame under the controls' list: the scene, its counts and the overlays.
    void RenderScene(double time, float elapsed);
    void ApplyLabRequests(double time);
    // With the lab's ground clearance on, lifts the eye the camera just moved clear of the
    // terrain under it; run every frame after the camera's move and any rebuild.
    void KeepCameraAboveGround();
    void RenderLab(float elapsed);
    void DumpMaps() const;
    void QueueStatusLine(double time);
    void WriteScreenshot();
    void InitEditor();
    // The Layers panel in the Brush panel's place, switched from it and back; its edits re-bake.
    void UpdateLayersPanel();
    // True when the next build keeps the hand work, or the user agreed to lose it.
    bool BuildMayGoAhead();
    // What the session's builds ask of the editor and the HUD.
    SceneSession::Hooks SessionHooks();
    // A built scene is on screen: the editor and the -dumpmaps and -export
    // asked for at start follow it.
    void OnSceneShown();

    // Where -dumpmaps: writes the maps after every build; empty when not asked.
    std::string dumpMapsFolder;
    // Where -export: writes the first scene built; cleared once done.
    std::string exportOnBuildFolder;
    SceneExport exports;
    StatusLine status;
    LabFrame labFrame;
    int framesDrawn = 0;
    int screenshotAfterFrame = -1;  // -1: none asked
    std::optional<WorldPoint> startEye;
    std::optional<WorldPoint> startLookAt;
    bool controlHeld = false;
    LayersPanel layersPanel;
    bool layersShown = false;
};
