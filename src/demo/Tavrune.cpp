// Scene construction, release and rebuild on the space bar.
#include "demo/Tavrune.h"

#include <cstdlib>

#include <iostream>

#include "demo/DemoOptions.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressSpan.h"
#include "diagnostics/Utilities.h"
#include "lab/StartView.h"

namespace {

constexpr const char* kProgressText = "Constructing terrain... ";
// Where each step of a build ends on the progress bar, by the share of the time it takes: the
// terrain (patches and the light map) is nearly all of it at every map size.
constexpr float kBuildStarted = 0.0f;
constexpr float kMapSized = 0.01f;
constexpr float kImageLoaded = 0.03f;
constexpr float kNoiseMade = 0.1f;
// With erosion asked for, it takes about as long as the terrain at the demo's size.
constexpr float kEroded = 0.5f;
constexpr float kTerrainMade = 0.97f;

SunAngles SunOfLight(const D3DVECTOR& lightDirection)
{
    return SunAnglesOf({-lightDirection.x, -lightDirection.y, -lightDirection.z});
}

}  // namespace

Tavrune::Tavrune()
    : imageHeightMap(nullptr), randomHeightMap(nullptr), combinedTexture(nullptr), heightMapTexture(nullptr),
      noiseTexture(nullptr), mapWidth(0), mapHeight(0), terrain(nullptr), exportTextureSize(0),
      noiseSeed(0), framesDrawn(0), screenshotAfterFrame(-1)
{
    const DemoOptions options = ReadDemoOptions();
    if (options.seed)
        std::srand(*options.seed);
    dumpMapsFolder = options.dumpMapsFolder;
    exportOnBuildFolder = options.exportFolder;
    exportTextureSize = options.exportTextureSize;
    startSeed = options.seed;
    startEye = options.eye;
    startLookAt = options.lookAt;
    if (options.sun) {
        const std::array<float, 3> towardsSun = DirectionToSun(*options.sun);
        light.Direction = {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
    }
    lab.Init(&dialogResourceManager, options, options.sun.value_or(SunOfLight(light.Direction)));
    lab.SetLocation(10, 132);
    controlsHelp.Init(&dialogResourceManager);
    for (const std::string& problem : options.problems)
        lab.AddStatus(problem);
    if (!options.loadFolder.empty()) {
        ExportFolderSource source;
        std::string problem;
        LabSettings loadedSettings;
        if (ReadExportFolder(options.loadFolder, source, problem) &&
            SettingsForFolder(source, lab.Settings(), loadedSettings, problem)) {
            TakeFolder(source, loadedSettings);
        } else {
            std::cerr << OptionProblemLine("-load:" + options.loadFolder, problem) << '\n';
            ShowProblem(problem);
        }
    }
}

Tavrune::~Tavrune()
{
    // Quitting does not wait for an export to finish; it is stopped and says so.
    exportJob.Cancel();
    FinishExport();
    labErosion.reset();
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
    nextControlY += 24;
    hud.AddButton(kTerrainLabButton, L"Terrain lab (F4)", 25, nextControlY, 125, 22, VK_F4);
    nextControlY += 24;
    hud.AddButton(kControlsButton, L"Controls (hold H)", 25, nextControlY, 125, 22);
    clientDialogs.push_back(&lab.Dialog());

    if (startEye || startLookAt) {
        const D3DXVECTOR3* eye = camera.GetEyePt();
        const D3DXVECTOR3* lookAt = camera.GetLookAtPt();
        const WorldPoint e = startEye.value_or(WorldPoint{eye->x, eye->y, eye->z});
        const WorldPoint l = startLookAt.value_or(WorldPoint{lookAt->x, lookAt->y, lookAt->z});
        D3DXVECTOR3 newEye(e[0], e[1], e[2]);
        D3DXVECTOR3 newLookAt(l[0], l[1], l[2]);
        camera.SetViewParams(&newEye, &newLookAt);
        if (const std::optional<std::string> note = PitchLimitNote(e, l, Camera::kMinPitch, Camera::kMaxPitch)) {
            LOG_INFO(*note);
            lab.AddStatus(*note);
        }
    }
    InitEditor();
    return 0;
}

int Tavrune::ResetClient()
{
    const LabSettings& settings = lab.Settings();
    ShowProgress(kProgressText, kBuildStarted);
    mapWidth = mapHeight = settings.mapSize;
    ShowProgress(kProgressText, kMapSized);

    imageHeightMap = new HeightMap(mapWidth, mapHeight, settings.maxHeight);
    HRESULT heightImageLoaded = LoadHeightSource(settings);
    if (FAILED(heightImageLoaded) && settings.heightImage != LabSettings().heightImage) {
        const std::string problem =
            heightSourceProblem.empty()
                ? OptionProblemLine("-heightimage:" + settings.heightImage, "expects an image file the loader reads")
                : heightSourceProblem;
        std::cerr << problem << '\n';
        lab.SetStatus(problem);
        ShowStatus(problem);
        lab.ResetHeightImage();
        heightImageLoaded = LoadHeightSource(settings);
    }
    if (FAILED(heightImageLoaded)) {
        const std::string flat = "No height image (" + settings.heightImage + "): the ground is flat";
        lab.SetStatus(flat);
        ShowStatus(flat);
    }
    imageHeightMap->CreateTexture(device, &heightMapTexture);
    ShowProgress(kProgressText, kImageLoaded);
    if (BuildCancelled())
        return 0;

    randomHeightMap = new HeightMap(mapWidth, mapHeight, settings.maxHeight);
    if (!scene.noiseSeed) {
        scene.noiseSeed = std::rand() % 2000;
        ++scene.noiseDraws;
    }
    noiseSeed = *scene.noiseSeed;
    randomHeightMap->GenerateRandom(noiseSeed, settings.scale, settings.persistence, settings.octaves);
    randomHeightMap->CreateTexture(device, &noiseTexture);
    if (NoiseMultiplies(settings, heightsAtFullPrecision))
        imageHeightMap->Combine(*randomHeightMap);
    ShowProgress(kProgressText, kNoiseMade);
    if (BuildCancelled())
        return 0;
    erosionMaps.reset();
    const bool erodeNow = settings.erosion.Enabled() && !erosionInFrames;
    if (erodeNow) {
        {
            const ProgressSpan erosionShare(kNoiseMade, kEroded);
            ErodeCombinedMap(settings);
        }
        if (BuildCancelled())
            return 0;
    }
    // Edits kept over a device reset were made on the finished heights, erosion included.
    editor.RestoreHeights(*imageHeightMap);

    terrain = new Terrain();
    const float lightDirection[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    {
        const ProgressSpan terrainShare(erodeNow ? kEroded : kNoiseMade, kTerrainMade);
        terrain->Init(device, imageHeightMap, lightDirection, PatchesForMap(settings.patches, settings.mapSize));
    }
    // A folder's own blend maps go over the painted ones: they may have been painted by hand.
    PaintGroundsFromTerrain(settings);
    ApplyLoadedBlendMaps();
    if (BuildCancelled())
        return 0;
    if (settings.erosion.Enabled() && erosionInFrames)
        StartLabErosion(settings);
    editor.Attach(terrain, imageHeightMap);
    sunRecast.Cancel();
    imageHeightMap->CreateTexture(device, &combinedTexture);
    ShowProgress(kProgressText, kTerrainMade);
    scene.builtWith = settings;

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
    editor.Keep();
    ReleaseScene();
}

void Tavrune::DestroyClient()
{
    ReleaseScene();
}

void Tavrune::ReleaseScene()
{
    labErosion.reset();
    lab.SetErosionProgress(std::nullopt);
    editor.Detach();
    SafeRelease(noiseTexture);
    SafeRelease(heightMapTexture);
    SafeRelease(combinedTexture);
    delete imageHeightMap;
    imageHeightMap = nullptr;
    delete randomHeightMap;
    randomHeightMap = nullptr;
    delete terrain;
    terrain = nullptr;
    erosionMaps.reset();
}

void Tavrune::KeyboardClient(UINT key, bool keyDown, bool)
{
    if (keyDown && key == VK_SPACE)
        BuildNewWorld();
    if (keyDown && key == VK_F5)
        StartExport(kExportFolder);
    if (keyDown && key == VK_F12)
        RequestScreenshot();
    if (key == VK_CONTROL)
        controlHeld = keyDown;
    if (keyDown && controlHeld && (key == 'O' || key == 'S'))
        OpenBrowser(key == 'S');
    if (key == 'H')
        controlsHelp.SetHeld(keyDown);
    OnEditorKey(key, keyDown);
}

void Tavrune::GUIEventClient(UINT, int controlId, CDXUTControl*)
{
    if (controlId == kTerrainLabButton)
        lab.Toggle();
    if (controlId == kControlsButton)
        controlsHelp.TogglePinned();
}
