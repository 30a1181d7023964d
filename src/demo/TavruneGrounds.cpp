// Blend maps painted from the terrain in place of the media files', as a step of the build.
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "grounds/BlendMapTextures.h"
#include "grounds/GroundPainting.h"
#include "threads/ThreadPool.h"

// Lends the height map and any erosion maps to the painter, then swaps the result into the
// terrain's blend maps. It returns early unless the settings call for painted grounds and both the
// terrain and its heights exist.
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
    // Told only on a change: the option itself is off, yet these settings call for painting while
    // those in scene.builtWith did not.
    if (!settings.groundsFromTerrain && !UsesGroundsFromTerrain(scene.builtWith))
        lab.AddStatus("Grounds now follow the terrain, whose shape the media blend maps were not painted for "
                      "(the Grounds button switches back)");
}
