// What the culling minimap shows of a camera over a terrain: the eye, the two ground edges of
// the view and every patch, lit where the camera's frustum keeps it this frame.
#pragma once

#include "lab/Minimap.h"

class Camera;
class Terrain;

// `terrain` may be null (no scene yet): the view then holds the eye and its edges only.
MinimapView MinimapViewOf(const Camera& camera, const Terrain* terrain, int mapWidth, int mapHeight);
