// Finding the ground under the cursor: the ray from the eye through a pixel, tested against the
// patches whose boxes it passes (their meshes' own ray test), nearest hit first; and the ring
// that shows the brush, laid on the ground and projected to the screen.
#pragma once

#include <optional>
#include <vector>

#include "platform/gfx/D3DXMath.h"

class Camera;
class HeightMap;
class Terrain;

struct PickRay {
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;  // unit length
};

// The ray through pixel (x, y) of a back buffer width x height pixels.
std::optional<PickRay> RayThroughPixel(const Camera& camera, float x, float y, int width, int height);

// The nearest point where the ray meets a patch; none when it meets none.
std::optional<D3DXVECTOR3> PickGround(Terrain& terrain, const PickRay& ray);

// The brush's outline: a circle of `radius` around world (x, z), each point at the ground's
// height under it (a little above, so the line is not buried), projected through `viewProjection`
// to pixels. Split into runs where the ring leaves the terrain or passes behind the eye.
std::vector<std::vector<D3DXVECTOR2>> BrushRingOnScreen(const HeightMap& ground, float x, float z, float radius,
                                                        const D3DXMATRIX& viewProjection, int width, int height);
