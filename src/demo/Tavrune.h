// The demo: an App that builds a random terrain from a grey image times value noise at every
// device reset, rebuilds it on the space bar, and draws it with its statistics and a row of
// thumbnails of every intermediate map.
#pragma once

#include <array>
#include <optional>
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
    void FrameMoveClient(double time, float elapsed) override;

    void ReleaseScene();

    // Exports the scene into a new folder under `parentFolder`; says how it went in the log and
    // the HUD. Returns the export's folder, empty when it failed.
    std::string ExportScene(const std::string& parentFolder);
    // Asks for the next drawn frame to be written as tavrune-<date>-<time>.png.
    void RequestScreenshot();
    // Shows `text` in the HUD for two seconds from the next frame on.
    void ShowStatus(const std::string& text);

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
    void QueueStatusLine(double time);
    void WriteScreenshot();
    // Where -dumpmaps: writes the maps after every build; empty when not asked.
    std::string dumpMapsFolder;
    // Where -export: writes the first scene built; cleared once done.
    std::string exportOnBuildFolder;
    int exportTextureSize;
    // What rebuilds the current scene: the -seed given (for the first build) and the noise seed.
    std::optional<unsigned> startSeed;
    int scenesBuilt;
    int noiseSeed;
    std::string statusText;
    double statusUntil;  // negative: starts with the next frame
    int framesDrawn;
    int screenshotAfterFrame;  // -1: none asked
};
