// The demo's side of the terrain lab: rebuilding from its settings without progress frames when
// quick, moving the sun with the light map re-cast under it, height images dropped on the
// window, the camera's ground clearance, and the panel's per-frame contents (seed, command
// line, culling minimap).
#include <cmath>

#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "heightsource/HeightSource.h"
#include "lab/CameraMinimapView.h"
#include "lab/GroundClearance.h"
#include "platform/system/DroppedFiles.h"

void Tavrune::MoveSun(bool exact)
{
    const std::array<float, 3> towardsSun = DirectionToSun(lab.Sun());
    light.Direction = {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
    if (device)
        device->SetLight(0, &light);
    if (!scene.terrain)
        return;
    editing.Editor().SunMoved();
    const D3DXVECTOR3 toLight(towardsSun[0], towardsSun[1], towardsSun[2]);
    if (exact)
        scene.terrain->RecastLightMap(toLight);
    else
        scene.terrain->dirToLight = toLight;
}

void Tavrune::ApplyLabRequests(double time)
{
    AdvanceLabErosion();
    if (lab.ConsumeExportRequest())
        StartExport(kExportFolder);
    if (lab.ConsumeOpenRequest())
        OpenBrowser(false);
    if (lab.ConsumeSaveRequest())
        OpenBrowser(true);

    if (lab.ConsumeNewSeedRequest()) {
        BuildNewWorld();
    }
    // A rebuild casts its light map for the sun as it is, so a sun move waiting with it is done.
    if (lab.ConsumeRebuildRequest()) {
        lab.ConsumeSunMove();
        RebuildFromLab();
        return;
    }
    const bool moved = lab.ConsumeSunMove();
    switch (sunRecast.OnFrame(time, moved, lab.SunHeld(), static_cast<long long>(scene.mapWidth) * scene.mapHeight)) {
    case SunRecastSchedule::Action::Exact:
        MoveSun(true);
        break;
    case SunRecastSchedule::Action::Shading:
        MoveSun(false);
        break;
    case SunRecastSchedule::Action::None:
        break;
    }
}

void Tavrune::KeepCameraAboveGround()
{
    // The combined map is the one the patches were cut from; without a terrain nothing is drawn
    // to keep above.
    if (lab.Settings().groundClearance && scene.terrain && scene.imageHeightMap)
        KeepAboveGround(camera, *scene.imageHeightMap);
}

void Tavrune::TryHeightImage(const std::string& file)
{
    if (IsFullPrecisionSource(file)) {
        HeightSource source;
        std::string problem;
        if (!ReadHeightSource(file, source, problem)) {
            ShowProblem("Cannot open " + problem);
            return;
        }
        lab.SetStatus("Height source: " + file);
        lab.SetHeightImage(file);
        return;
    }
    HeightMap probe(scene.mapWidth > 0 ? scene.mapWidth : 16, scene.mapHeight > 0 ? scene.mapHeight : 16, 1.0f);
    if (FAILED(probe.LoadFromImage(device, file.c_str()))) {
        LOG_ERROR("Dropped file is not an image the loader reads: " << file);
        lab.SetStatus("Not an image the loader reads: " + file);
        return;
    }
    lab.SetStatus("Height image: " + file);
    lab.SetHeightImage(file);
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

void Tavrune::RenderLab(float elapsed)
{
    if (!lab.IsOpen())
        return;
    lab.SetSeed(RebuildingSeed());
    LabSettings state = lab.Settings();
    const D3DXVECTOR3& eye = *camera.GetEyePt();
    const D3DXVECTOR3 ahead = *camera.GetLookAtPt() - eye;
    const CommandLineView shown = ViewForCommandLine({eye.x, eye.y, eye.z}, {ahead.x, ahead.y, ahead.z});
    state.eye = shown.eye;
    state.lookAt = shown.lookAt;
    lab.SetCommandLine(LabCommandLine(state, RebuildingSeed()));

    lab.SetMinimap(LayOutMinimap(MinimapViewOf(camera, scene.terrain.get(), scene.mapWidth, scene.mapHeight),
                                 static_cast<float>(TerrainLab::kMinimapSide)));
    if (scene.erosionMaps != erosionMapsShown) {
        erosionMapsShown = scene.erosionMaps;
        lab.SetErosionPicture(scene.erosionMaps ? PictureOf(*scene.erosionMaps, TerrainLab::kErosionPictureSide) : ErosionPicture());
    }
    lab.Render(elapsed);
}
