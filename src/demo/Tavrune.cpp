// The demo's hooks: construction from the command line, the device's life, and the keys, the
// mouse, dropped files and the frame's order handed to the rooms.
#include "demo/Tavrune.h"

#include <cstdlib>

#include <iostream>

#include "demo/DemoOptions.h"
#include "diagnostics/Logger.h"
#include "lab/StartView.h"
#include "lab/SunLight.h"
#include "platform/system/DroppedFiles.h"

Tavrune::Tavrune() : Tavrune(ReadDemoOptions()) {}

Tavrune::Tavrune(const DemoOptions& options)
    : session(light, lab), dumpMapsFolder(options.dumpMapsFolder), exportOnBuildFolder(options.exportFolder),
      exports(options.exportTextureSize), startEye(options.eye), startLookAt(options.lookAt)
{
    if (options.seed)
        std::srand(*options.seed);
    // The hooks go in before anything below can make the session call back.
    session.SetHooks(SessionHooks());
    session.record.startSeed = options.seed;
    if (options.sun)
        light.Direction = LightTravellingFrom(DirectionToSun(*options.sun));
    // The lab reads its sun from the light's own direction when no sun option is given, so the two
    // start out in agreement; with the option, the light was already turned to match.
    lab.Init(&dialogResourceManager, options, options.sun.value_or(SunOfLight(light.Direction)));
    lab.SetLocation(10, 132);
    controlsHelp.Init(&dialogResourceManager);
    for (const std::string& problem : options.problems)
        lab.AddStatus(problem);
    // The folder is read against the lab's settings, so this has to follow lab.Init. It is only
    // handed to the session here; the device comes later, with BuildForReset. A folder that cannot
    // be read is reported and the program still starts.
    if (!options.loadFolder.empty()) {
        FolderToOpen folder;
        std::string problem;
        if (ReadFolderToOpen(options.loadFolder, lab.Settings(), folder, problem)) {
            session.AdoptFolder(folder);
        } else {
            std::cerr << OptionProblemLine("-load:" + options.loadFolder, problem) << '\n';
            ShowProblem(problem);
        }
    }
}

Tavrune::~Tavrune()
{
    // Quitting does not wait for an export to finish; it is stopped and says so.
    exports.Cancel();
    // Waits for the cancelled export to end and shows its result, so the scene is released only
    // after the export has stopped.
    FinishExport();
    session.Release();
}

int Tavrune::InitClient()
{
    // Carries on from where the host's controls ended; a step of 24 leaves 2 pixels between
    // controls 22 high.
    nextControlY += 24;
    hud.AddCheckBox(kShowPatches, L"Show patches", 25, nextControlY, 125, 22, false, 0, false);
    nextControlY += 24;
    hud.AddButton(kTerrainLabButton, L"Terrain lab (F4)", 25, nextControlY, 125, 22, VK_F4);
    nextControlY += 24;
    hud.AddButton(kControlsButton, L"Controls (hold H)", 25, nextControlY, 125, 22);
    clientDialogs.push_back(&lab.Dialog());

    if (const std::optional<std::string> note = ApplyStartView(camera, startEye, startLookAt)) {
        LOG_INFO(*note);
        lab.AddStatus(*note);
    }
    InitEditor();
    return 0;
}

int Tavrune::ResetClient()
{
    session.BuildForReset(device);
    return 0;
}

// Each lambda captures this object and looks up the editor and the scene when called. The hooks
// can therefore be set in the constructor, before a scene exists, and they hold no pointer to a
// terrain that a later build replaces.
SceneSession::Hooks Tavrune::SessionHooks()
{
    SceneSession::Hooks hooks;
    hooks.showStatus = [this](const std::string& text) { ShowStatus(text); };
    hooks.restoreEdits = [this](HeightMap& heights) { editing.Editor().RestoreHeights(heights); };
    hooks.addHandWork = [this](LayerStack& stack) { return editing.Editor().AddHandWorkTo(stack); };
    hooks.setEditsAside = [this] { editing.Editor().SetAside(); };
    hooks.dropEditsAside = [this] { editing.Editor().DropAside(); };
    hooks.restoreEditsAside = [this] {
        editing.Editor().RestoreAside(session.scene.terrain.get(), session.scene.imageHeightMap.get());
    };
    hooks.sceneShown = [this] { OnSceneShown(); };
    hooks.sunMoved = [this] { editing.Editor().SunMoved(); };
    return hooks;
}

void Tavrune::OnSceneShown()
{
    // The editor gets plain pointers into the scene, so it must be attached anew to each scene
    // shown and detached before that scene is released.
    editing.Editor().Attach(session.scene.terrain.get(), session.scene.imageHeightMap.get());
    if (!dumpMapsFolder.empty())
        DumpMaps();
    if (!exportOnBuildFolder.empty()) {
        ExportScene(exportOnBuildFolder);
        // Clearing the folder keeps later builds from exporting again, even if this export failed.
        // The folder for the maps stays set, so they are written after each build.
        exportOnBuildFolder.clear();
    }
    // Space-bar presses made while this build blocked the loop were made before its terrain
    // could be seen; each would start yet another build.
    DXUTDiscardQueuedKeyPresses(VK_SPACE);
}

void Tavrune::LostClient()
{
    // Keep has to run while the editor is still attached, because ReleaseScene detaches it.
    editing.Editor().Keep();
    ReleaseScene();
}

void Tavrune::DestroyClient()
{
    ReleaseScene();
}

void Tavrune::ReleaseScene()
{
    // Detached first, since the editor's pointers would dangle once the session lets go of the
    // scene.
    editing.Editor().Detach();
    session.Release();
}

void Tavrune::KeyboardClient(UINT key, bool keyDown, bool)
{
    if (keyDown && key == VK_SPACE)
        BuildNewWorld();
    if (keyDown && key == VK_F5)
        StartExport(kExportFolder);
    if (keyDown && key == VK_F12)
        RequestScreenshot();
    // Follows both press and release, and is updated before the shortcut test below and the
    // editor's OnKey read it.
    if (key == VK_CONTROL)
        controlHeld = keyDown;
    if (keyDown && controlHeld && (key == 'O' || key == 'S'))
        OpenBrowser(key == 'S');
    if (key == 'H')
        controlsHelp.SetHeld(keyDown);
    editing.OnKey(key, keyDown, controlHeld);
}

// The order matters: a browser choice or a lab request may replace the terrain, so the camera is
// lifted and the editor is given its terrain pointer only afterwards. The ground cache comes last,
// when the terrain and the eye's clearance are settled.
void Tavrune::FrameMoveClient(double time, float elapsed)
{
    if (const std::optional<ExportResult> result = exports.ConsumeResult())
        ShowOutcome(result->message);
    HandleBrowserChoice();
    ApplyLabRequests(time);
    KeepCameraAboveGround();
    editing.Update({time, elapsed, session.scene.terrain.get(), static_cast<int>(backBufferWidth),
                    static_cast<int>(backBufferHeight), lab.IsOpen(), layersShown},
                   camera);
    UpdateLayersPanel();
    // F12 pressed when framesDrawn is 120 stores 120. The test fails until RenderScene has counted
    // frame 121, and the next pass here writes the file. Resetting to -1 first makes each request
    // good for one picture.
    if (screenshotAfterFrame >= 0 && framesDrawn > screenshotAfterFrame) {
        screenshotAfterFrame = -1;
        WriteScreenshot();
    }
    // The frame's tiles are drawn before the frame itself (Terrain::PrepareGroundCache).
    if (session.scene.terrain) {
        session.scene.terrain->UseGroundCache(lab.Settings().groundCache);
        session.scene.terrain->PrepareGroundCache(camera);
    }
}

LRESULT Tavrune::MsgProcClient(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    editing.OnMessage(message, wParam, lParam, controlHeld);
    if (message != WM_DROPFILES)
        return 0;
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    // Index 0 takes the first file of a drop and ignores the others. With no buffer the call
    // returns the length without the terminating null: 8 for C:\a.png. The second call is
    // therefore told 9, and its null lands on the string's own terminator.
    const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    if (length == 0)
        return 0;
    std::string file(length, '\0');
    DragQueryFileA(drop, 0, file.data(), length + 1);
    OpenPath(file);
    return 0;
}

void Tavrune::GUIEventClient(UINT, int controlId, CDXUTControl*)
{
    if (controlId == kTerrainLabButton)
        lab.Toggle();
    if (controlId == kControlsButton)
        controlsHelp.TogglePinned();
}
