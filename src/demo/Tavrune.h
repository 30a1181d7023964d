// The demo: an App that builds a random terrain from a grey image times value noise at every
// device reset, rebuilds it on the space bar, and draws it with its statistics and a row of
// thumbnails of every intermediate map.
#pragma once

#include <array>
#include <string>

#include "app/App.h"
#include "heightfield/HeightMap.h"
#include "terrain/Terrain.h"

// The check box the demo adds below the host's controls.
constexpr int kShowPatches = 7;

class Tavrune : public App {
public:
    static constexpr int kMapSize = 256;
    static constexpr float kMaxHeight = 30.0f;
    static constexpr int kPatchesPerSide = 10;

    Tavrune();
    ~Tavrune() override;

    int InitClient() override;
    int ResetClient() override;
    void LostClient() override;
    void DestroyClient() override;
    void RenderClient(double time, float elapsed) override;
    void KeyboardClient(UINT key, bool keyDown, bool altDown) override;

    void ReleaseScene();

    HeightMap* imageHeightMap;
    HeightMap* randomHeightMap;
    IDirect3DTexture9* combinedTexture;
    IDirect3DTexture9* heightMapTexture;
    IDirect3DTexture9* noiseTexture;
    int mapWidth;
    int mapHeight;
    Terrain* terrain;

    // The intermediate maps in thumbnail order; null where a map does not exist.
    std::array<IDirect3DTexture9*, 8> MapTextures() const;

private:
    void RenderThumbnails();
    void DumpMaps() const;
    // Where -dumpmaps: writes the maps after every build; empty when not asked.
    std::string dumpMapsFolder;
};
