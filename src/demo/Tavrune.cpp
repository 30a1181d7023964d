// Scene construction, release and rebuild on the space bar.
#include "demo/Tavrune.h"

#include <cstdlib>

#include <iostream>

#include "demo/DemoOptions.h"
#include "diagnostics/Logger.h"
#include "lab/StartView.h"
#include "platform/system/DroppedFiles.h"

namespace {

SunAngles SunOfLight(const D3DVECTOR& lightDirection)
{
    return SunAnglesOf({-lightDirection.x, -lightDirection.y, -lightDirection.z});
}

}  // namespace

Tavrune::Tavrune() : Tavrune(ReadDemoOptions()) {}

Tavrune::Tavrune(const DemoOptions& options)
    : dumpMapsFolder(options.dumpMapsFolder), exportOnBuildFolder(options.exportFolder),
      exports(options.exportTextureSize), startEye(options.eye), startLookAt(options.lookAt)
{
    if (options.seed)
        std::srand(*options.seed);
    record.startSeed = options.seed;
    if (options.sun)
        LightFrom(DirectionToSun(*options.sun));
    lab.Init(&dialogResourceManager, options, options.sun.value_or(SunOfLight(light.Direction)));
    lab.SetLocation(10, 132);
    controlsHelp.Init(&dialogResourceManager);
    for (const std::string& problem : options.problems)
        lab.AddStatus(problem);
    if (!options.loadFolder.empty()) {
        FolderToOpen folder;
        std::string problem;
        if (ReadFolderToOpen(options.loadFolder, lab.Settings(), folder, problem)) {
            AdoptFolder(folder);
        } else {
            std::cerr << OptionProblemLine("-load:" + options.loadFolder, problem) << '\n';
            ShowProblem(problem);
        }
    }
}

void Tavrune::LightFrom(const std::array<float, 3>& towardsSun)
{
    light.Direction = {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
}

Tavrune::~Tavrune()
{
    // Quitting does not wait for an export to finish; it is stopped and says so.
    exports.Cancel();
    FinishExport();
    labErosion.Drop();
    scene.Release();
}

int Tavrune::InitClient()
{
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
    if (std::optional<Scene> built = BuildScene(false))
        ShowScene(std::move(*built), false);
    return 0;
}

std::optional<Scene> Tavrune::BuildScene(bool erosionInFrames)
{
    SceneRequest request;
    request.settings = lab.Settings();
    request.lightDirection = {light.Direction.x, light.Direction.y, light.Direction.z};
    request.noiseSeed = record.noiseSeed;
    request.erosionInFrames = erosionInFrames;
    request.groundsFromTerrainBefore = UsesGroundsFromTerrain(record.builtWith);
    request.loaded = record.loaded ? &*record.loaded : nullptr;
    request.restoreEdits = [this](HeightMap& heights) { editing.Editor().RestoreHeights(heights); };
    SceneBuildReport report;
    std::optional<Scene> built = SceneBuilder(device).Build(request, report);
    if (report.drawnNoiseSeed) {
        record.noiseSeed = report.drawnNoiseSeed;
        ++record.noiseDraws;
    }
    if (built)
        record.builtWith = report.builtWith;
    ShowBuildReport(report);
    return built;
}

void Tavrune::ShowBuildReport(const SceneBuildReport& report)
{
    if (report.heightImageReset)
        lab.ResetHeightImage();
    lab.SetSource(report.fullPrecisionSide.has_value(), report.fullPrecisionSide.value_or(0));
    if (!report.sourceSummary.empty() && report.sourceSummary != shownSourceSummary) {
        shownSourceSummary = report.sourceSummary;
        lab.SetStatus(report.sourceSummary);
    }
    for (const SceneNotice& notice : report.notices) {
        if (notice.kind == SceneNotice::Kind::Problem) {
            lab.SetStatus(notice.text);
            ShowStatus(notice.text);
        } else {
            lab.AddStatus(notice.text);
        }
    }
}

void Tavrune::ShowScene(Scene built, bool erosionInFrames)
{
    scene = std::move(built);
    if (erosionInFrames && record.builtWith.erosion.Enabled())
        StartLabErosion(record.builtWith);
    editing.Editor().Attach(scene.terrain.get(), scene.imageHeightMap.get());
    sunRecast.Cancel();
    if (!dumpMapsFolder.empty())
        DumpMaps();
    if (!exportOnBuildFolder.empty()) {
        ExportScene(exportOnBuildFolder);
        exportOnBuildFolder.clear();
    }
    // Space-bar presses made while this build blocked the loop were made before its terrain
    // could be seen; each would start yet another build.
    DXUTDiscardQueuedKeyPresses(VK_SPACE);
}

void Tavrune::LostClient()
{
    editing.Editor().Keep();
    ReleaseScene();
}

void Tavrune::DestroyClient()
{
    ReleaseScene();
}

void Tavrune::ReleaseScene()
{
    labErosion.Drop();
    lab.SetErosionProgress(std::nullopt);
    editing.Editor().Detach();
    scene.Release();
}

void Tavrune::KeyboardClient(UINT key, bool keyDown, bool)
{
    if (keyDown && key == VK_SPACE)
        BuildNewWorld();
    if (keyDown && key == VK_F5)
        StartExport(kExportFolder);
    if (keyDown && key == VK_F12)
        RequestScreenshot();
    if (key == VK_CONTROL)
        controlHeld = keyDown;
    if (keyDown && controlHeld && (key == 'O' || key == 'S'))
        OpenBrowser(key == 'S');
    if (key == 'H')
        controlsHelp.SetHeld(keyDown);
    editing.OnKey(key, keyDown, controlHeld);
}

void Tavrune::FrameMoveClient(double time, float elapsed)
{
    if (const std::optional<ExportResult> result = exports.ConsumeResult())
        ShowOutcome(result->message);
    HandleBrowserChoice();
    ApplyLabRequests(time);
    KeepCameraAboveGround();
    editing.Update({time, elapsed, scene.terrain.get(), static_cast<int>(backBufferWidth),
                    static_cast<int>(backBufferHeight), lab.IsOpen()},
                   camera);
    if (screenshotAfterFrame >= 0 && framesDrawn > screenshotAfterFrame) {
        screenshotAfterFrame = -1;
        WriteScreenshot();
    }
    // The frame's tiles are drawn before the frame itself (Terrain::PrepareGroundCache).
    if (scene.terrain) {
        scene.terrain->UseGroundCache(lab.Settings().groundCache);
        scene.terrain->PrepareGroundCache(camera);
    }
}

LRESULT Tavrune::MsgProcClient(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    editing.OnMessage(message, wParam, lParam, controlHeld);
    if (message != WM_DROPFILES)
        return 0;
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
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
