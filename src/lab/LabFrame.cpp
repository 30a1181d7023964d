/*
 * Passes one frame's facts to the lab. The command line is built from a copy of the lab's settings
 * with the camera's present view put in, so the lab's own settings keep their eye and look-at
 * point.
 */
#include "lab/LabFrame.h"

#include "camera/Camera.h"
#include "erosion/ErosionPicture.h"
#include "lab/CameraMinimapView.h"
#include "lab/LabSettings.h"
#include "lab/Minimap.h"

void LabFrame::Show(TerrainLab& lab, const LabFrameFacts& facts)
{
    lab.SetSeed(facts.rebuildingSeed);
    LabSettings state = lab.Settings();
    const D3DXVECTOR3& eye = *facts.camera.GetEyePt();
    const D3DXVECTOR3 ahead = *facts.camera.GetLookAtPt() - eye;
    const CommandLineView shown = ViewForCommandLine({eye.x, eye.y, eye.z}, {ahead.x, ahead.y, ahead.z});
    state.eye = shown.eye;
    state.lookAt = shown.lookAt;
    lab.SetCommandLine(LabCommandLine(state, facts.rebuildingSeed));

    lab.SetMinimap(LayOutMinimap(MinimapViewOf(facts.camera, facts.terrain, facts.mapWidth, facts.mapHeight),
                                 static_cast<float>(TerrainLab::kMinimapSide)));
    // Compared by pointer, not content. Holding the shown maps keeps their address from being
    // reused by new ones, which would look unchanged; null maps clear the picture.
    if (facts.erosionMaps != erosionMapsShown) {
        erosionMapsShown = facts.erosionMaps;
        lab.SetErosionPicture(erosionMapsShown ? PictureOf(*erosionMapsShown, TerrainLab::kErosionPictureSide)
                                               : ErosionPicture());
    }
}
