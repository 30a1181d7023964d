// A read-only copy of everything the export needs from a built terrain: heights, the patch
// meshes as drawn, the maps and the baked ground. Taking it only reads (locks are read-only),
// so exporting never changes a map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/Image8.h"

class HeightMap;
class Terrain;

// One patch mesh in the terrain's own world: left-handed, y up.
struct MeshPatch {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex
    std::vector<float> terrainUV;  // u, v per vertex, spanning the terrain once
    std::vector<float> detailUV;   // u, v per vertex, spanning it eight times
    std::vector<std::uint16_t> indices;  // three per triangle, the terrain's winding
};

struct TerrainSnapshot {
    int width = 0;
    int height = 0;
    float maxHeight = 0.0f;
    std::vector<float> heights;      // width x height, row z at z * width
    std::vector<MeshPatch> patches;
    std::array<float, 3> directionToLight{};  // the effect's "dirToLight", not normalised
    Image8 lightMap;                 // grey
    Image8 calculatedBlendMap;       // RGBA, alpha as stored (0)
    std::array<Image8, 3> blendMaps;  // RGB; empty where the file was missing
    Image8 bakedGround;               // RGB, terrain.glb's base colour (GroundBake.h)
};

// False with a reason when the terrain has no heights or no patches to export. Leaves the
// baked ground to the export, which knows its size.
bool CaptureSnapshot(const Terrain& terrain, const HeightMap& heightMap, TerrainSnapshot& snapshot, std::string& error);
