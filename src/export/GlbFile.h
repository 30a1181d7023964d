// terrain.glb through tinygltf: one mesh with a primitive per patch (positions, normals, two
// texture-coordinate sets, 16-bit indices) and one unlit material whose base colour is the
// baked ground. The terrain's left-handed world is turned into glTF's right-handed one here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "export/TerrainSnapshot.h"

// glTF position of a point of the terrain's world: z is mirrored.
std::array<float, 3> ToGltfAxes(float x, float y, float z);

// `baseColourPng`: the encoded base-colour texture, sampled through TEXCOORD_0. The file is made
// in memory, so whoever writes it can check every byte reached the disk.
bool EncodeTerrainGlb(const std::vector<MeshPatch>& patches, const std::vector<unsigned char>& baseColourPng,
                      std::vector<unsigned char>& glb, std::string& error);
