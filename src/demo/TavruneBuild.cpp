// The builds a user starts (the space bar, the lab's rebuild and New seed): made beside the
// scene they replace, so that Escape during their progress frames goes back to that scene,
// settings included, with nothing lost. A device reset's build is not one of them: the device's
// resources are gone by then, and it builds the same world again anyway.
#include "demo/Tavrune.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuietProgress.h"
#include "diagnostics/Utilities.h"

namespace {

// A rebuild this short replaces the scene without a progress frame.
constexpr double kQuietRebuildSeconds = 0.25;

}  // namespace

void Tavrune::BuildNewWorld()
{
    if (!ConfirmDiscardForBuild())
        return;
    BuildCancellably(true);
}

void Tavrune::RebuildFromLab()
{
    if (!ConfirmDiscardForBuild()) {
        lab.TakeBackBuildSettings(scene.builtWith);
        return;
    }
    const QuietProgress quiet(kQuietRebuildSeconds);
    BuildCancellably(false);
}

bool Tavrune::BuildCancellably(bool newNoise)
{
    // An erosion still running ends first, keeping what it did: the scene set aside is then a
    // finished one, which a cancelled build can go back to.
    EndLabErosion();
    erosionInFrames = lab.IsOpen();
    const CancellableBuild build;
    KeptScene kept = TakeSceneAside();
    editor.SetAside();
    if (newNoise)
        scene.ForgetWorld();
    ResetClient();
    erosionInFrames = false;
    if (!build.Cancelled()) {
        editor.DropAside();
        ReleaseKeptScene(kept);
        return true;
    }
    ReleaseScene();
    PutSceneBack(kept);
    lab.SetErosionProgress(std::nullopt);
    editor.TakeBack(terrain, imageHeightMap);
    lab.TakeBackBuildSettings(scene.builtWith);
    LOG_INFO("Build cancelled; the terrain before it is kept");
    ShowStatus("Build cancelled");
    return false;
}

Tavrune::KeptScene Tavrune::TakeSceneAside()
{
    KeptScene kept{imageHeightMap, randomHeightMap, combinedTexture, heightMapTexture, noiseTexture,
                   mapWidth,       mapHeight,       terrain,         noiseSeed,        scene,
                   std::move(erosionMaps)};
    imageHeightMap = randomHeightMap = nullptr;
    combinedTexture = heightMapTexture = noiseTexture = nullptr;
    terrain = nullptr;
    return kept;
}

void Tavrune::PutSceneBack(KeptScene& kept)
{
    imageHeightMap = std::exchange(kept.imageHeightMap, nullptr);
    randomHeightMap = std::exchange(kept.randomHeightMap, nullptr);
    combinedTexture = std::exchange(kept.combinedTexture, nullptr);
    heightMapTexture = std::exchange(kept.heightMapTexture, nullptr);
    noiseTexture = std::exchange(kept.noiseTexture, nullptr);
    terrain = std::exchange(kept.terrain, nullptr);
    mapWidth = kept.mapWidth;
    mapHeight = kept.mapHeight;
    noiseSeed = kept.noiseSeed;
    scene = kept.scene;
    erosionMaps = std::move(kept.erosionMaps);
}

void Tavrune::ReleaseKeptScene(KeptScene& kept)
{
    SafeRelease(kept.noiseTexture);
    SafeRelease(kept.heightMapTexture);
    SafeRelease(kept.combinedTexture);
    delete kept.imageHeightMap;
    kept.imageHeightMap = nullptr;
    delete kept.randomHeightMap;
    kept.randomHeightMap = nullptr;
    delete kept.terrain;
    kept.terrain = nullptr;
    kept.erosionMaps.reset();
}
