// What the export's bake of the ground draws with, copied from the terrain when the bake starts:
// the patch meshes as the snapshot holds them and every level of the effect's textures. The
// bake is drawn over several frames; meanwhile the terrain may be edited or built anew, and
// the baked ground must still be the snapshot's. Device thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "export/TerrainSnapshot.h"
#include "platform/gfx/D3DX9.h"

class Terrain;

class BakeInputs {
public:
    BakeInputs() = default;
    ~BakeInputs() { Release(); }
    BakeInputs(const BakeInputs&) = delete;
    BakeInputs& operator=(const BakeInputs&) = delete;

    // False with the reason when the device cannot hold a copy.
    bool Copy(const Terrain& terrain, const TerrainSnapshot& snapshot, std::string& error);
    void Release();

    // Sets the textures, the light and the world matrix on `effect`, under the names the
    // terrain sets them by.
    void SetOn(ID3DXEffect* effect) const;

    struct Mesh {
        ID3DXMesh* mesh = nullptr;  // owned
        float uMax = 0.0f;          // the patch's extent in the terrain's first texture coordinates
        float vMin = 0.0f;
        float vMax = 0.0f;
    };
    const std::vector<Mesh>& Meshes() const { return meshes; }

private:
    std::vector<Mesh> meshes;
    std::array<IDirect3DTexture9*, 3> blendMaps{};
    std::array<IDirect3DTexture9*, 9> grounds{};
    IDirect3DTexture9* lightMap = nullptr;
    D3DXVECTOR4 toLight{};
};
