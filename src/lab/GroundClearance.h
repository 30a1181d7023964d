// Keeping the camera above the ground: the ground's height under a point, over the same two
// triangles per grid cell that the patch meshes draw, and the lift of an eye that came too
// close. The camera's own limits (pitch, boundary box) run before and are left as they are.
#pragma once

#include <optional>

class Camera;
class HeightMap;

// How far above the ground under it the eye stays when the clearance is on.
constexpr float kGroundClearance = 1.5f;

// The height of the drawn surface at world (x, z); none outside the terrain's grid or for a map
// without heights.
std::optional<float> GroundHeightUnder(const HeightMap& ground, float x, float z);

// Raises the eye straight up to kGroundClearance above the ground under it when it is lower,
// keeping the view direction. Returns whether it moved the eye.
bool KeepAboveGround(Camera& camera, const HeightMap& ground);
