// Everything one build makes: the two height maps, their grey pictures, the terrain cut from
// the final heights and the erosion's maps. A scene moves as one thing (set aside while a
// build that may be cancelled makes the next, put back when it is) and is released in one
// place, Release, which its destructor and its move assignment call.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "erosion/ErosionMaps.h"
#include "heightfield/HeightMap.h"
#include "platform/gfx/ComRef.h"
#include "platform/gfx/D3DX9.h"
#include "terrain/Terrain.h"

struct Scene {
    Scene() = default;
    ~Scene();
    Scene(Scene&& other) noexcept;
    Scene& operator=(Scene&& other) noexcept;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Releases the grey textures, then the height maps, then the terrain (whose release is
    // logged, so it goes last); harmless on an empty scene.
    void Release();
    // Whether a build made a terrain to draw.
    bool Built() const { return terrain != nullptr; }
    // The intermediate maps in thumbnail order; null where a map does not exist.
    std::array<IDirect3DTexture9*, 8> MapTextures() const;
    // Makes the "Combined Final" picture again from the heights (after erosion or an edit).
    void RefreshCombinedTexture(IDirect3DDevice9* device);

    int mapWidth = 0;
    int mapHeight = 0;
    // The terrain's final heights: the height image times the noise, then eroded and edited.
    // The patches, the light map and the export are all made from it.
    std::unique_ptr<HeightMap> imageHeightMap;
    std::unique_ptr<HeightMap> randomHeightMap;
    ComRef<IDirect3DTexture9> combinedTexture;   // imageHeightMap once finished
    ComRef<IDirect3DTexture9> heightMapTexture;  // imageHeightMap as the source gave it
    ComRef<IDirect3DTexture9> noiseTexture;      // randomHeightMap
    std::unique_ptr<Terrain> terrain;
    // Where the water ran and laid soil down; null when the scene was not eroded.
    std::shared_ptr<const ErosionMaps> erosionMaps;
    // What GenerateRandom received for this scene's noise.
    int noiseSeed = 0;
    // Whether the heights were read at full precision (the noise is then off unless asked for),
    // and what one unit of height is in the source's terms; empty for 8-bit images.
    bool heightsAtFullPrecision = false;
    std::string heightUnit;

private:
    void MoveFrom(Scene& other);
};
