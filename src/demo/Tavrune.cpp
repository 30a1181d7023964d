// Scene construction, release and rebuild on the space bar.
#include "demo/Tavrune.h"

#include <cstdlib>

#include "demo/DemoOptions.h"
#include "diagnostics/Logger.h"
#include "diagnostics/Utilities.h"

namespace {

constexpr const char* kProgressText = "Constructing terrain... ";
constexpr const char* kHeightImage = "media/hm.bmp";
constexpr const char* kKeyExportFolder = "export";

}  // namespace

Tavrune::Tavrune()
    : imageHeightMap(nullptr), randomHeightMap(nullptr), combinedTexture(nullptr), heightMapTexture(nullptr),
      noiseTexture(nullptr), mapWidth(0), mapHeight(0), terrain(nullptr), exportTextureSize(0), scenesBuilt(0),
      noiseSeed(0), statusUntil(0.0), framesDrawn(0), screenshotAfterFrame(-1)
{
    const DemoOptions options = ReadDemoOptions();
    if (options.seed)
        std::srand(*options.seed);
    dumpMapsFolder = options.dumpMapsFolder;
    exportOnBuildFolder = options.exportFolder;
    exportTextureSize = options.exportTextureSize;
    startSeed = options.seed;
}

Tavrune::~Tavrune()
{
    delete imageHeightMap;
    imageHeightMap = nullptr;
    delete randomHeightMap;
    randomHeightMap = nullptr;
    SafeRelease(combinedTexture);
    SafeRelease(heightMapTexture);
    SafeRelease(noiseTexture);
    delete terrain;
    terrain = nullptr;
}

int Tavrune::InitClient()
{
    nextControlY += 24;
    hud.AddCheckBox(kShowPatches, L"Show patches", 25, nextControlY, 125, 22, false, 0, false);
    return 0;
}

int Tavrune::ResetClient()
{
    ShowProgress(kProgressText, 0.0f);
    mapWidth = mapHeight = kMapSize;
    ShowProgress(kProgressText, 0.2f);

    imageHeightMap = new HeightMap(mapWidth, mapHeight, kMaxHeight);
    imageHeightMap->LoadFromImage(device, kHeightImage);
    imageHeightMap->CreateTexture(device, &heightMapTexture);
    ShowProgress(kProgressText, 0.5f);

    randomHeightMap = new HeightMap(mapWidth, mapHeight, kMaxHeight);
    noiseSeed = std::rand() % 2000;
    ++scenesBuilt;
    randomHeightMap->GenerateRandom(noiseSeed, 1.5f, 0.6f, 7);
    randomHeightMap->CreateTexture(device, &noiseTexture);
    imageHeightMap->Combine(*randomHeightMap);
    ShowProgress(kProgressText, 0.7f);

    terrain = new Terrain();
    const float lightDirection[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    terrain->Init(device, imageHeightMap, lightDirection, kPatchesPerSide);
    imageHeightMap->CreateTexture(device, &combinedTexture);
    ShowProgress(kProgressText, 0.9f);

    if (!dumpMapsFolder.empty())
        DumpMaps();
    if (!exportOnBuildFolder.empty()) {
        ExportScene(exportOnBuildFolder);
        exportOnBuildFolder.clear();
    }
    // Space-bar presses made while this build blocked the loop were made before its terrain
    // could be seen; each would start yet another build.
    DXUTDiscardQueuedKeyPresses(VK_SPACE);
    return 0;
}

void Tavrune::LostClient()
{
    ReleaseScene();
}

void Tavrune::DestroyClient()
{
    ReleaseScene();
}

void Tavrune::ReleaseScene()
{
    SafeRelease(noiseTexture);
    SafeRelease(heightMapTexture);
    SafeRelease(combinedTexture);
    delete imageHeightMap;
    imageHeightMap = nullptr;
    delete randomHeightMap;
    randomHeightMap = nullptr;
    delete terrain;
    terrain = nullptr;
}

void Tavrune::KeyboardClient(UINT key, bool keyDown, bool)
{
    if (keyDown && key == VK_SPACE) {
        LostClient();
        ResetClient();
    }
    if (keyDown && key == VK_F5)
        ExportScene(kKeyExportFolder);
    if (keyDown && key == VK_F12)
        RequestScreenshot();
}
