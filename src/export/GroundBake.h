// The terrain's colour baked into one texture for other viewers: Terrain.fx's GroundBakeTech
// draws what the terrain shows (nine ground textures weighted by three blend maps, lit by the
// sun, the sky and the light map's shadows) without the distance haze, which belongs to the
// demo's camera. The look is the effect file's alone; this lays the terrain out flat over a
// texture, a band of rows at a time so that a bake can be spread over frames, and reads the
// picture back. Drawing needs the device: the window's thread only.
#pragma once

#include <string>

#include "export/BakeInputs.h"
#include "export/Image8.h"
#include "export/TerrainSnapshot.h"

class Terrain;

constexpr const char* kGroundBakeTechnique = "GroundBakeTech";

// The image is RGB, `size` x `size`, laid over the terrain's first texture-coordinate set:
// texel (i, j) shows the ground at u = (i + 0.5) / size, v = (j + 0.5) / size; past the last
// grid line the ground is mirrored, so that filtering at the edge reads ground.
class GroundBake {
public:
    GroundBake() = default;
    ~GroundBake() { Release(); }
    GroundBake(const GroundBake&) = delete;
    GroundBake& operator=(const GroundBake&) = delete;

    // Copies what the terrain draws with (the snapshot's meshes, the textures as they are now)
    // and makes the texture to draw into. False with the reason when the effect has no bake
    // technique or the device cannot hold the copy or make the texture.
    bool Start(const Terrain& terrain, const TerrainSnapshot& snapshot, int size, std::string& error);
    // Draws the next rows, `texels` worth (a few rows at least). False with the reason when the
    // device cannot draw into the texture.
    bool Advance(long long texels, std::string& error);
    bool Drawn() const { return target && rowsDrawn == size; }
    // How much of the bake is drawn, 0 .. 1.
    float Progress() const { return size > 0 ? static_cast<float>(rowsDrawn) / static_cast<float>(size) : 0.0f; }
    // The picture, once Drawn; then the bake lets go of everything it held. False with the
    // reason when the device cannot read it back.
    bool ReadBackImage(Image8& baked, std::string& error);
    void Release();

private:
    BakeInputs inputs;
    // The terrain's, held: a device made anew meanwhile (new settings) leaves this one to
    // finish the bake on.
    ID3DXEffect* effect = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* target = nullptr;  // owned
    int size = 0;
    int rowsDrawn = 0;
};

// A whole bake at once, for an export that does not wait for frames.
bool BakeBaseColour(const Terrain& terrain, const TerrainSnapshot& snapshot, int size, Image8& baked,
                    std::string& error);
