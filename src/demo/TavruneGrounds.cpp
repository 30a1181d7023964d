// The build's two optional steps that follow the terrain's shape: erosion of the combined map,
// and blend maps painted from the terrain in place of the media files'.
#include "demo/Tavrune.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuitRequest.h"
#include "diagnostics/Utilities.h"
#include "erosion/HeightMapErosion.h"
#include "grounds/BlendMapTextures.h"
#include "grounds/GroundPainting.h"
#include "threads/ThreadPool.h"

namespace {

constexpr const char* kErosionProgressText = "Eroding terrain... ";

}  // namespace

void Tavrune::ErodeCombinedMap(const LabSettings& settings)
{
    const auto keepGoing = [](float done) {
        ShowProgress(kErosionProgressText, done);
        return !BuildCancelled() && !QuitRequested();
    };
    if (std::optional<ErosionMaps> maps = ErodeHeightMap(*imageHeightMap, settings.erosion, SharedThreadPool(), keepGoing))
        erosionMaps = std::make_shared<const ErosionMaps>(std::move(*maps));
}

void Tavrune::PaintGroundsFromTerrain(const LabSettings& settings)
{
    if (!UsesGroundsFromTerrain(settings) || !terrain || !imageHeightMap || !imageHeightMap->heights)
        return;
    GroundHeights ground;
    ground.heights = imageHeightMap->heights;
    ground.width = imageHeightMap->width;
    ground.height = imageHeightMap->height;
    ground.maxHeight = imageHeightMap->maxHeight;
    ground.directionToSun = {terrain->dirToLight.x, terrain->dirToLight.y, terrain->dirToLight.z};
    ground.erosion = erosionMaps.get();
    if (!ReplaceBlendMaps(device, PaintBlendMaps(ground, SharedThreadPool()), terrain->blendMaps)) {
        LOG_ERROR("Failed to paint the blend maps from the terrain; the media files' are used.");
        return;
    }
    LOG_INFO("Blend maps painted from the terrain");
    if (!settings.groundsFromTerrain && !UsesGroundsFromTerrain(scene.builtWith))
        lab.AddStatus("Grounds now follow the terrain, whose shape the media blend maps were not painted for "
                      "(the Grounds button switches back)");
}
