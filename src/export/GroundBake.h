// The terrain's colour baked into one texture for other viewers: what the terrain effect
// shades (nine ground textures weighted by three blend maps, lit by the sun, the sky and the
// light map's shadows) without the distance haze, which belongs to the demo's camera.
#pragma once

#include "export/Image8.h"
#include "export/TerrainSnapshot.h"

// An RGB image `size` x `size` laid over the terrain's first texture-coordinate set: texel
// (i, j) shows the ground at u = (i + 0.5) / size, v = (j + 0.5) / size.
Image8 BakeBaseColour(const TerrainSnapshot& terrain, int size);
