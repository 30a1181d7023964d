// Scene construction, release and rebuild on the space bar.
#include "demo/Tavrune.h"

#include <cstdlib>

#include <iostream>

#include "demo/DemoOptions.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressSpan.h"
#include "diagnostics/Utilities.h"
#include "lab/StartView.h"

namespace {

SunAngles SunOfLight(const D3DVECTOR& lightDirection)
{
    return SunAnglesOf({-lightDirection.x, -lightDirection.y, -lightDirection.z});
}

}  // namespace

Tavrune::Tavrune()
    : exportTextureSize(0), framesDrawn(0), screenshotAfterFrame(-1)
{
    const DemoOptions options = ReadDemoOptions();
    if (options.seed)
        std::srand(*options.seed);
    dumpMapsFolder = options.dumpMapsFolder;
    exportOnBuildFolder = options.exportFolder;
    exportTextureSize = options.exportTextureSize;
    startSeed = options.seed;
    startEye = options.eye;
    startLookAt = options.lookAt;
    if (options.sun) {
        const std::array<float, 3> towardsSun = DirectionToSun(*options.sun);
        light.Direction = {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
    }
    lab.Init(&dialogResourceManager, options, options.sun.value_or(SunOfLight(light.Direction)));
    lab.SetLocation(10, 132);
    controlsHelp.Init(&dialogResourceManager);
    for (const std::string& problem : options.problems)
        lab.AddStatus(problem);
    if (!options.loadFolder.empty()) {
        ExportFolderSource source;
        std::string problem;
        LabSettings loadedSettings;
        if (ReadExportFolder(options.loadFolder, source, problem) &&
            SettingsForFolder(source, lab.Settings(), loadedSettings, problem)) {
            AdoptFolder(source, loadedSettings);
        } else {
            std::cerr << OptionProblemLine("-load:" + options.loadFolder, problem) << '\n';
            ShowProblem(problem);
        }
    }
}

Tavrune::~Tavrune()
{
    // Quitting does not wait for an export to finish; it is stopped and says so.
    exportJob.Cancel();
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

    if (startEye || startLookAt) {
        const D3DXVECTOR3* eye = camera.GetEyePt();
        const D3DXVECTOR3* lookAt = camera.GetLookAtPt();
        const WorldPoint e = startEye.value_or(WorldPoint{eye->x, eye->y, eye->z});
        const WorldPoint l = startLookAt.value_or(WorldPoint{lookAt->x, lookAt->y, lookAt->z});
        D3DXVECTOR3 newEye(e[0], e[1], e[2]);
        D3DXVECTOR3 newLookAt(l[0], l[1], l[2]);
        camera.SetViewParams(&newEye, &newLookAt);
        if (const std::optional<std::string> note = PitchLimitNote(e, l, Camera::kMinPitch, Camera::kMaxPitch)) {
            LOG_INFO(*note);
            lab.AddStatus(*note);
        }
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

void Tavrune::GUIEventClient(UINT, int controlId, CDXUTControl*)
{
    if (controlId == kTerrainLabButton)
        lab.Toggle();
    if (controlId == kControlsButton)
        controlsHelp.TogglePinned();
}
