// The demo's side of the terrain lab: what it asked for since the last frame, the sun moved
// with the light map re-cast under it, the camera's ground clearance, and what the open panel
// shows of the frame.
#include "demo/Tavrune.h"
#include "lab/GroundClearance.h"

void Tavrune::MoveSun(bool exact)
{
    const std::array<float, 3> towardsSun = DirectionToSun(lab.Sun());
    LightFrom(towardsSun);
    if (device)
        device->SetLight(0, &light);
    if (!scene.terrain)
        return;
    editing.Editor().SunMoved();
    const D3DXVECTOR3 toLight(towardsSun[0], towardsSun[1], towardsSun[2]);
    if (exact)
        scene.terrain->RecastLightMap(toLight);
    else
        scene.terrain->ShadeTowards(toLight);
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
    if (lab.ConsumeNewSeedRequest())
        BuildNewWorld();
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

void Tavrune::RenderLab(float elapsed)
{
    if (!lab.IsOpen())
        return;
    labFrame.Show(lab, {RebuildingSeed(), camera, scene.terrain.get(), scene.mapWidth, scene.mapHeight, scene.erosionMaps});
    lab.Render(elapsed);
}
