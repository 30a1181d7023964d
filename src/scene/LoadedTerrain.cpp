/*
 * Turns an export folder into lab settings and later tells whether those settings still describe
 * the same terrain. Reading goes from the folder to its description and then to settings, and the
 * caller's result is filled only when both steps succeed. The comparisons work on settings alone
 * and never look at the scene's heights.
 */
#include "scene/LoadedTerrain.h"

#include "lab/SettingsDescription.h"

namespace {

bool SameSun(const std::optional<SunAngles>& a, const std::optional<SunAngles>& b)
{
    // Two absent suns are equal, one absent sun never equals a present one, and angles must match
    // exactly.
    return a.has_value() == b.has_value() && (!a || (a->azimuth == b->azimuth && a->elevation == b->elevation));
}

}  // namespace

bool ReadFolderToOpen(const std::string& folder, const LabSettings& current, FolderToOpen& opened, std::string& problem)
{
    ExportFolderSource source;
    if (!ReadExportFolder(folder, source, problem))
        return false;
    std::string refusal;
    LabSettings settings;
    if (!SettingsForDescription(source.description, source.heightsPath, current, settings, refusal)) {
        problem = source.folder + "/terrain.json: " + refusal;
        return false;
    }
    // The source is moved only now, after its description and heights path have been read.
    opened = {std::move(source), settings};
    return true;
}

bool UsesFolderHeights(const LoadedTerrain& loaded, const LabSettings& settings)
{
    return settings.heightImage == loaded.settings.heightImage;
}

bool StillAsLoaded(const LoadedTerrain& loaded, const LabSettings& settings)
{
    const LabSettings& l = loaded.settings;
    // Patch counts are compared as PatchesForMap resolves them for the map size, so two different
    // settings that give the same count still match.
    return UsesFolderHeights(loaded, settings) && settings.mapSize == l.mapSize && settings.maxHeight == l.maxHeight &&
           PatchesForMap(settings.patches, settings.mapSize) == PatchesForMap(l.patches, l.mapSize) &&
           !NoiseMultiplies(settings, true) && settings.erosion == l.erosion && SameSun(settings.sun, l.sun);
}
