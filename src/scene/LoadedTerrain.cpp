#include "scene/LoadedTerrain.h"

#include "lab/SettingsDescription.h"

namespace {

bool SameSun(const std::optional<SunAngles>& a, const std::optional<SunAngles>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->azimuth == b->azimuth && a->elevation == b->elevation));
}

}  // namespace

bool SettingsForFolder(const ExportFolderSource& source, const LabSettings& current, LabSettings& settings,
                       std::string& problem)
{
    std::string refusal;
    if (SettingsForDescription(source.description, source.heightsPath, current, settings, refusal))
        return true;
    problem = source.folder + "/terrain.json: " + refusal;
    return false;
}

std::array<float, 3> FolderCastTowardsSun(const ExportFolderSource& source)
{
    return source.description.castTowardsSun;
}

bool UsesFolderHeights(const LoadedTerrain& loaded, const LabSettings& settings)
{
    return settings.heightImage == loaded.settings.heightImage;
}

bool StillAsLoaded(const LoadedTerrain& loaded, const LabSettings& settings)
{
    const LabSettings& l = loaded.settings;
    return UsesFolderHeights(loaded, settings) && settings.mapSize == l.mapSize && settings.maxHeight == l.maxHeight &&
           PatchesForMap(settings.patches, settings.mapSize) == PatchesForMap(l.patches, l.mapSize) &&
           !NoiseMultiplies(settings, true) && settings.erosion == l.erosion && SameSun(settings.sun, l.sun);
}
