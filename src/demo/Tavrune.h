// The demo: an App that builds a random terrain from a grey image times value noise, builds the
// same one again at every device reset and a new one on the space bar, and draws it with its
// statistics and a row of thumbnails of every intermediate map.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>

#include "app/App.h"
#include "demo/ControlsHelp.h"
#include "demo/StatusLine.h"
#include "export/ExportJob.h"
#include "heightsource/ExportFolderSource.h"
#include "editor/EditorController.h"
#include "lab/SunRecastSchedule.h"
#include "lab/TerrainLab.h"
#include "scene/ErosionInFrames.h"
#include "scene/Scene.h"
#include "scene/SceneBuilder.h"
#include "scene/SceneRecord.h"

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
    // Replaces the scene with a new world: new noise, the lab's settings and the sun kept.
    // Escape during its progress frames cancels it and keeps the scene as it was.
    void BuildNewWorld();

    // Where F5 and the lab's Export button export, under the working folder.
    static constexpr const char* kExportFolder = "export";
    // Exports the scene into a new folder under `parentFolder` before returning; says how it
    // went in the log and the HUD. Returns the export's folder, empty when it failed.
    std::string ExportScene(const std::string& parentFolder);
    // Starts exporting the scene under `parentFolder` while the frames go on (F5, the lab): the
    // HUD shows its progress, then its result. Refused while an export runs.
    void StartExport(const std::string& parentFolder);
    // Waits for a running export to end (tests, the program's end).
    void FinishExport();
    bool Exporting() const { return exportJob.Busy(); }
    // Asks for the next drawn frame to be written as tavrune-<date>-<time>.png.
    void RequestScreenshot();
    // Shows `text` in the HUD for two seconds from the next frame on.
    void ShowStatus(const std::string& text);
    // Shows an outcome the user waited for: at least four seconds and sixty frames.
    void ShowOutcome(const std::string& text);

    // What the last build made; empty before the first build and after a device loss.
    Scene scene;

    // Whether the ground under opaque overlays is left undrawn; tests compare frames both ways.
    bool masksGroundUnderOverlays = true;

    TerrainLab lab;
    ControlsHelp controlsHelp;
    // Builds the scene again from the lab's settings with the same noise, drawing progress
    // frames only once the build has taken longer than a quarter of a second. Escape during
    // them cancels it: the scene and the lab's settings go back to what they were.
    void RebuildFromLab();
    // Turns the host's light and the terrain's towards the lab's sun; re-casts the light map
    // now when `exact`, else leaves the old shadows until the next exact call.
    void MoveSun(bool exact);
    // With the lab's ground clearance on, lifts the eye the camera just moved to clear the
    // terrain under it; run every frame after the camera's move and any rebuild.
    void KeepCameraAboveGround();
    // Puts a height image to the test before the lab takes it: the scene is kept when it fails.
    void TryHeightImage(const std::string& file);
    // The -seed that rebuilds the current scene, when one exists.
    std::optional<unsigned> RebuildingSeed() const;
    // Opens an export folder (-load, the lab's Open, the file browser): its heights bit for bit,
    // its settings, sun and blend maps. A folder that cannot be read is refused with one line in
    // the lab, the HUD and the log, and the scene is kept; so is one whose build is cancelled.
    bool OpenTerrainFolder(const std::string& folder);
    // A folder is opened as an export folder, a file as the height source.
    void OpenPath(const std::string& path);
    // Shows the file browser: to open a height file or an export folder (Ctrl+O, the lab's
    // Open), or to choose the folder a save exports into (Ctrl+S, the lab's Save).
    void OpenBrowser(bool save);
    // The lab's erosion, run a few steps a frame on the built terrain so that the user watches
    // the ground being carved: started by a build the open lab asked for, advanced every frame,
    // ended with the exact light map and the grounds once done, or once stopped (Cancel, a new
    // build, the program's end) keeping what it eroded so far.
    void StartLabErosion(const LabSettings& settings);
    void AdvanceLabErosion();
    void EndLabErosion();
    ErosionInFrames labErosion;
    // The erosion maps the lab's picture shows, to draw it again only when they change.
    std::shared_ptr<const ErosionMaps> erosionMapsShown;

    // Brushes on the terrain, with undo.
    EditorController editing;

private:
    // Builds the next scene beside the current one, with new noise or the same, as a build the
    // user can cancel; the one that is not kept is released.
    // Returns false when the build was cancelled.
    bool BuildCancellably(bool newNoise);
    // Builds the scene the lab's settings and the record describe, and shows what the build
    // reported in the lab and the HUD; none when the user cancelled it.
    std::optional<Scene> BuildScene(bool erosionInFrames);
    void ShowBuildReport(const SceneBuildReport& report);
    // Puts a built scene on screen: the editor, the lab's erosion and the -dumpmaps and -export
    // asked for at start follow it.
    void ShowScene(Scene built, bool erosionInFrames);
    // Puts the loaded folder's state in place for the next build: settings, sun, noise seed.
    void AdoptFolder(const ExportFolderSource& source, const LabSettings& settings);
    void ShowProblem(const std::string& problem);
    // Opens or saves what the browser chose since the last frame.
    void HandleBrowserChoice();
    // The frame under the controls' list: the scene, its counts and the overlays.
    void RenderScene(double time, float elapsed);
    void RenderLab(float elapsed);
    void ApplyLabRequests(double time);
    void DumpMaps() const;
    void QueueStatusLine(double time);
    ExportRequest ExportRequestFor(const std::string& parentFolder) const;
    void HandleExportResult();
    void WriteScreenshot();
    // Where -dumpmaps: writes the maps after every build; empty when not asked.
    std::string dumpMapsFolder;
    // Where -export: writes the first scene built; cleared once done.
    std::string exportOnBuildFolder;
    int exportTextureSize;
    // What rebuilds the current scene: the -seed given (for the first build) and the noise seed.
    std::optional<unsigned> startSeed;
    SceneRecord record;
    StatusLine status;
    ExportJob exportJob;
    int framesDrawn;
    int screenshotAfterFrame;  // -1: none asked
    SunRecastSchedule sunRecast;
    std::optional<WorldPoint> startEye;
    std::optional<WorldPoint> startLookAt;
    // The last full-precision source's summary the lab was told, so that a rebuild of the same
    // source does not repeat it.
    std::string shownSourceSummary;
    bool controlHeld = false;

    void InitEditor();
    // The edits a Save that is still being written holds: saved once it succeeds.
    std::optional<std::uint64_t> savingEdits;
};
