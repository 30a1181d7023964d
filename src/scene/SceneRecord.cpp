/*
 * Remembers an opened folder's world, and finds the seed that draws a scene's noise again.
 */
#include "scene/SceneRecord.h"

#include "scene/RebuildSeed.h"

void SceneRecord::AdoptFolder(const FolderToOpen& folder)
{
    const ExportFolderSource& source = folder.source;
    loaded = LoadedTerrain{source.folder, source.description, folder.settings, source.blendMaps};
    noiseSeed = source.description.noiseSeed;
    ++noiseDraws;
}

std::optional<unsigned> SceneRecord::RebuildingSeed(int sceneNoiseSeed) const
{
    // Only the first draw can use the start seed; for later noise a seed is searched from the
    // noise itself.
    return noiseDraws == 1 && startSeed ? startSeed : SeedGivingNoiseSeed(sceneNoiseSeed);
}
