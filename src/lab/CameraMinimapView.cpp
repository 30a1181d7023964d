// The camera's matrices and frustum read into the minimap's plain numbers.
#include "lab/CameraMinimapView.h"

#include "camera/Camera.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"

MinimapView MinimapViewOf(const Camera& camera, const Terrain* terrain, int mapWidth, int mapHeight)
{
    MinimapView view;
    view.worldWidth = static_cast<float>(mapWidth);
    view.worldDepth = static_cast<float>(mapHeight);
    view.eyeX = camera.GetEyePt()->x;
    view.eyeZ = camera.GetEyePt()->z;
    // The view matrix's columns are the camera's axes; a frustum edge leaves the eye along
    // look +- right / xScale, where xScale is the projection's first element.
    const D3DXMATRIX& v = *camera.GetViewMatrix();
    const float xScale = camera.GetProjMatrix()->m[0][0];
    const float spread = xScale != 0.0f ? 1.0f / xScale : 1.0f;
    view.leftX = v.m[0][2] - spread * v.m[0][0];
    view.leftZ = v.m[2][2] - spread * v.m[2][0];
    view.rightX = v.m[0][2] + spread * v.m[0][0];
    view.rightZ = v.m[2][2] + spread * v.m[2][0];
    if (terrain) {
        for (const Patch* patch : terrain->Patches()) {
            const AABB& box = patch->bounds;
            view.patches.push_back({box.min.x, box.min.z, box.max.x, box.max.z,
                                    patch->mesh && camera.BoxInFrustum(box.min, box.max)});
        }
    }
    return view;
}
