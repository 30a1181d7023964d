// The demo's side of the terrain lab: what it asked for since the last frame, the camera's
// ground clearance, and what the open panel shows of the frame.
#include "demo/Tavrune.h"
#include "lab/GroundClearance.h"

void Tavrune::ApplyLabRequests(double time)
{
    session.AdvanceErosion(device);
    if (lab.ConsumeExportRequest())
        StartExport(kExportFolder);
    if (lab.ConsumeOpenRequest())
        OpenBrowser(false);
    if (lab.ConsumeSaveRequest())
        OpenBrowser(true);
    if (lab.ConsumeNewSeedRequest())
        BuildNewWorld();
    if (lab.ConsumeRebuildRequest()) {
        session.SunMoveDone();
        RebuildFromLab();
        return;
    }
    session.FollowSun(device, time);
}

void Tavrune::KeepCameraAboveGround()
{
    // The combined map is the one the patches were cut from; without a terrain nothing is drawn
    // to keep above.
    if (lab.Settings().groundClearance && session.scene.terrain && session.scene.imageHeightMap)
        KeepAboveGround(camera, *session.scene.imageHeightMap);
}

void Tavrune::RenderLab(float elapsed)
{
    if (!lab.IsOpen())
        return;
    const Scene& scene = session.scene;
    labFrame.Show(lab, {session.RebuildingSeed(), camera, scene.terrain.get(), scene.mapWidth, scene.mapHeight,
                        scene.erosionMaps});
    lab.Render(elapsed);
}
