// The terrain's colour baked into one texture for other viewers: Terrain.fx's GroundBakeTech
// draws what the terrain shows (nine ground textures weighted by three blend maps, lit by the
// sun, the sky and the light map's shadows) without the distance haze, which belongs to the
// demo's camera. The look is the effect file's alone; this only lays the terrain out flat and
// reads the picture back, so it runs where the device may be used: the window's thread.
#pragma once

#include <string>

#include "export/Image8.h"

class HeightMap;
class Terrain;

constexpr const char* kGroundBakeTechnique = "GroundBakeTech";

// An RGB image `size` x `size` laid over the terrain's first texture-coordinate set: texel
// (i, j) shows the ground at u = (i + 0.5) / size, v = (j + 0.5) / size; past the last grid line
// the ground is mirrored, so that filtering at the edge reads ground. False with the reason when
// the effect has no bake technique or the device cannot draw into a texture or read it back.
bool BakeBaseColour(const Terrain& terrain, const HeightMap& heightMap, int size, Image8& baked, std::string& error);
