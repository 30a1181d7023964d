// Bringing the patch meshes in line with heights that changed in place: the patches over the
// changed grid points get their vertices' heights, their normals and their bounding boxes made
// again, exactly as cutting them would make them, so culling, ray tests and the light map see
// the edited ground. Neighbouring patches read their shared edge from the same heights, so no
// crack opens between them.
#pragma once

#include "editor/GridRect.h"

class Terrain;

// Refreshes every patch holding a point of `points`; returns how many it refreshed.
int RefreshPatches(Terrain& terrain, const GridRect& points);
