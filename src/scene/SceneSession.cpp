/*
 * Each build goes through Build, which turns the lab's settings, the light and the record into a
 * request and returns a scene or none when cancelled. A user's build sets the old scene, record
 * and layers aside first, so that a cancel can put them back; a device reset builds without this.
 * Between builds, the lab's erosion and sun moves change the shown scene in place, and the record
 * is kept in step with what the erosion really did.
 */
#include "scene/SceneSession.h"

#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuitRequest.h"
#include "lab/SunLight.h"
#include "scene/SceneGrounds.h"

SceneSession::SceneSession(D3DLIGHT9& light, TerrainLab& lab) : light(light), lab(lab) {}

std::optional<Scene> SceneSession::Build(IDirect3DDevice9* device, bool erosionInFrames)
{
    SceneRequest request;
    request.settings = lab.Settings();
    request.lightDirection = {light.Direction.x, light.Direction.y, light.Direction.z};
    request.noiseSeed = record.noiseSeed;
    request.erosionInFrames = erosionInFrames;
    request.groundsFromTerrainBefore = UsesGroundsFromTerrain(record.builtWith);
    // The request borrows the loaded folder and the layers by pointer, so neither may change until
    // the build returns.
    request.loaded = record.loaded ? &*record.loaded : nullptr;
    request.restoreEdits = hooks.restoreEdits;
    request.layers = layers.Empty() ? nullptr : &layers;
    SceneBuildReport report;
    std::optional<Scene> built = SceneBuilder(device).Build(request, report);
    // Recorded even when the build is then cancelled; BuildReplacing undoes it by restoring its
    // copy of the record.
    if (report.drawnNoiseSeed) {
        record.noiseSeed = report.drawnNoiseSeed;
        ++record.noiseDraws;
    }
    // Only a finished scene updates these settings, because a cancelled build returns the lab to
    // them.
    if (built)
        record.builtWith = report.builtWith;
    ShowReport(report);
    return built;
}

void SceneSession::ShowReport(const SceneBuildReport& report)
{
    if (report.heightImageReset)
        lab.ResetHeightImage();
    lab.SetSource(report.fullPrecisionSide.has_value(), report.fullPrecisionSide.value_or(0));
    if (!report.sourceSummary.empty() && report.sourceSummary != shownSourceSummary) {
        shownSourceSummary = report.sourceSummary;
        lab.SetStatus(report.sourceSummary);
    }
    for (const SceneNotice& notice : report.notices) {
        // A problem replaces the lab's status and also reaches the HUD; other notices are added to
        // the lab's lines.
        if (notice.kind == SceneNotice::Kind::Problem) {
            lab.SetStatus(notice.text);
            hooks.showStatus(notice.text);
        } else {
            lab.AddStatus(notice.text);
        }
    }
}

void SceneSession::Show(Scene built, bool erosionInFrames)
{
    scene = std::move(built);
    // The erosion starts before the sceneShown hook runs, so the hook finds it already under way.
    if (erosionInFrames && record.builtWith.erosion.Enabled())
        StartErosion();
    sunRecast.Cancel();
    hooks.sceneShown();
}

void SceneSession::BuildForReset(IDirect3DDevice9* device)
{
    if (std::optional<Scene> built = Build(device, false))
        Show(std::move(*built), false);
}

bool SceneSession::BuildCancellably(IDirect3DDevice9* device, bool newNoise)
{
    return BuildReplacing(device, newNoise, KeepsHandWork() ? HandWork::Keep : HandWork::Drop);
}

bool SceneSession::EditLayers(IDirect3DDevice9* device, const LayerEdit& edit)
{
    // The edit is tried on a copy, so one that changes nothing costs no build. The real stack gets
    // it in BuildReplacing, after the new strokes.
    LayerStack probe = layers;
    if (!probe.Apply(edit))
        return false;
    return BuildReplacing(device, false, HandWork::Keep, edit);
}

bool SceneSession::BuildReplacing(IDirect3DDevice9* device, bool newNoise, HandWork handWork,
                                  const std::optional<LayerEdit>& layerEdit)
{
    // An erosion still running ends first, keeping what it did: the scene set aside is then a
    // finished one, which a cancelled build can go back to.
    EndErosion(device);
    // These copies are taken before the stack or its counters change, and are what a cancel puts
    // back.
    const LayerStack layersBefore = layers;
    const std::uint64_t changesBefore = handWorkChanges, savedBefore = handWorkSavedAt;
    bool handWorkAdded = false;
    if (handWork == HandWork::Drop) {
        layers = LayerStack();
        // With the stack emptied there is nothing left to save, so the counters are made equal and
        // HandWorkUnsaved turns false.
        handWorkSavedAt = handWorkChanges;
    } else if (hooks.addHandWork(layers)) {
        handWorkAdded = true;
        ++handWorkChanges;
    }
    // Layers are counted bottom first, and the strokes just added went on top: the edit's layer
    // is where it was.
    if (layerEdit && layers.Apply(*layerEdit))
        ++handWorkChanges;
    // Hand work lies over the eroded base (and painted grounds over those the erosion leaves):
    // with any, the erosion runs in the build, not after it.
    const bool erosionInFrames = lab.IsOpen() && layers.Empty();
    const CancellableBuild build;
    // Released once the new scene is shown, after its own log lines, as a rebuild always was.
    Scene kept = std::move(scene);
    // Copied before ForgetWorld, so that a cancelled build with new noise still gets the old noise
    // back.
    const SceneRecord recordBefore = record;
    hooks.setEditsAside();
    if (newNoise)
        record.ForgetWorld();
    if (std::optional<Scene> built = Build(device, erosionInFrames)) {
        Show(std::move(*built), erosionInFrames);
        hooks.dropEditsAside();
        if (handWorkAdded) {
            const std::string line = "Hand work laid over the new base: " + layers.Names();
            LOG_INFO(line);
            lab.AddStatus(line);
        }
        return true;
    }
    scene = std::move(kept);
    record = recordBefore;
    layers = layersBefore;
    handWorkChanges = changesBefore;
    handWorkSavedAt = savedBefore;
    lab.SetErosionProgress(std::nullopt);
    hooks.restoreEditsAside();
    lab.RestoreBuildSettings(record.builtWith);
    LOG_INFO("Build cancelled; the terrain before it is kept");
    hooks.showStatus("Build cancelled");
    return false;
}

void SceneSession::AdoptFolder(const FolderToOpen& folder)
{
    // The cast direction and the lab's sun are set from the folder together; the folder's settings
    // must hold a sun, as it is dereferenced untested.
    light.Direction = LightTravellingFrom(folder.CastTowardsSun());
    lab.AdoptLoadedSettings(folder.settings, *folder.settings.sun);
    record.AdoptFolder(folder);
    LOG_INFO("Opening " << folder.source.folder);
}

bool SceneSession::Open(IDirect3DDevice9* device, const FolderToOpen& folder)
{
    // Taken before the folder is adopted. BuildReplacing copies the record only afterwards, so its
    // own rollback would stop at the folder's record, not at the one before it.
    const SceneRecord recordBefore = record;
    const LabSettings settingsBefore = lab.Settings();
    const SunAngles sunBefore = lab.Sun();
    const D3DVECTOR lightBefore = light.Direction;
    AdoptFolder(folder);
    if (!BuildReplacing(device, false, HandWork::Drop)) {
        record = recordBefore;
        light.Direction = lightBefore;
        lab.AdoptLoadedSettings(settingsBefore, sunBefore);
        return false;
    }
    lab.AddStatus("Opened " + folder.source.folder);
    hooks.showStatus("Opened " + folder.source.folder);
    return true;
}

void SceneSession::FollowSun(IDirect3DDevice9* device, double time)
{
    // Reading the move also clears it, so it is read once a frame and passed on.
    const bool moved = lab.ConsumeSunMove();
    // The number of grid points is multiplied in 64 bits so that a large map cannot overflow it.
    switch (sunRecast.OnFrame(time, moved, lab.SunHeld(), static_cast<long long>(scene.mapWidth) * scene.mapHeight)) {
    case SunRecastSchedule::Action::Exact:
        MoveSun(device, true);
        break;
    case SunRecastSchedule::Action::Shading:
        MoveSun(device, false);
        break;
    case SunRecastSchedule::Action::None:
        break;
    }
}

void SceneSession::MoveSun(IDirect3DDevice9* device, bool exact)
{
    const std::array<float, 3> towardsSun = DirectionToSun(lab.Sun());
    // The light is turned even without a device or terrain, so the next build casts along the new
    // direction.
    light.Direction = LightTravellingFrom(towardsSun);
    if (device)
        device->SetLight(0, &light);
    if (!scene.terrain)
        return;
    hooks.sunMoved();
    const D3DXVECTOR3 toLight(towardsSun[0], towardsSun[1], towardsSun[2]);
    if (exact)
        scene.terrain->RecastLightMap(toLight);
    else
        scene.terrain->ShadeTowards(toLight);
}

void SceneSession::StartErosion()
{
    if (!scene.Built() || !scene.imageHeightMap->heights)
        return;
    // If the erosion cannot start, zero steps are recorded in both the record and the lab, to
    // match the uneroded scene on screen.
    if (!erosion.Start(scene, record.builtWith.erosion)) {
        record.builtWith.erosion.iterations = 0;
        lab.AdoptErosionSteps(0);
        return;
    }
    lab.SetErosionProgress(0.0f);
}

void SceneSession::AdvanceErosion(IDirect3DDevice9* device)
{
    if (!erosion.Running())
        return;
    // A cancel or a quit is tested before Advance, so no further step runs once either is asked
    // for.
    if (lab.ConsumeErosionCancel() || QuitRequested() || !erosion.Advance(scene)) {
        EndErosion(device);
        return;
    }
    lab.SetErosionProgress(erosion.Progress());
}

void SceneSession::EndErosion(IDirect3DDevice9* device)
{
    // End gives no step count when there was no run to end, which lets BuildReplacing call this
    // before each build.
    const std::optional<int> steps = erosion.End(device, scene);
    if (!steps)
        return;
    lab.SetErosionProgress(std::nullopt);
    // Stopped early, say after 80 of 200 steps, the record and the lab both take 80, so a reset
    // rebuilds the terrain as it was left.
    if (*steps != record.builtWith.erosion.iterations) {
        record.builtWith.erosion.iterations = *steps;
        lab.AdoptErosionSteps(*steps);
        lab.AddStatus("Erosion stopped after " + std::to_string(*steps) + " steps; they are kept");
    }
    // The erosion has changed the heights, so grounds painted from them are painted again.
    PaintGroundsFromTerrain(device, scene, record.builtWith);
}

void SceneSession::Release()
{
    // Dropped rather than ended: the scene goes too, so its steps are not kept and no grounds are
    // painted.
    erosion.Drop();
    lab.SetErosionProgress(std::nullopt);
    scene.Release();
}
