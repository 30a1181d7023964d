#include "scene/LoadedTerrain.h"

namespace {

bool InRange(double value, double min, double max)
{
    return value >= min && value <= max;
}

bool SameSun(const std::optional<SunAngles>& a, const std::optional<SunAngles>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->azimuth == b->azimuth && a->elevation == b->elevation));
}

}  // namespace

bool SettingsForFolder(const ExportFolderSource& source, const LabSettings& current, LabSettings& settings,
                       std::string& problem)
{
    const TerrainDescription& d = source.description;
    const auto refuse = [&](const std::string& what) {
        problem = source.folder + "/terrain.json: " + what;
        return false;
    };
    if (!InRange(d.width, kMinMapSize, kMaxMapSize))
        return refuse("a map of " + std::to_string(d.width) + " points a side is outside " + std::to_string(kMinMapSize) +
                      " .. " + std::to_string(kMaxMapSize));
    if (!InRange(d.maxHeight, kMinMaxHeight, kMaxMaxHeight))
        return refuse("a maximum height of " + OptionNumber(d.maxHeight) + " is outside " + OptionNumber(kMinMaxHeight) +
                      " .. " + OptionNumber(kMaxMaxHeight));
    if (!InRange(d.octaves, kMinOctaves, kMaxOctaves) || !InRange(d.persistence, kMinPersistence, kMaxPersistence) ||
        !InRange(d.noiseScale, kMinScale, kMaxScale))
        return refuse("its generator settings are outside the lab's ranges");
    if (!InRange(d.patchesPerSide, kMinPatches, kMaxPatches))
        return refuse(std::to_string(d.patchesPerSide) + " patches a side is outside " + std::to_string(kMinPatches) +
                      " .. " + std::to_string(kMaxPatches));
    settings = current;
    settings.octaves = d.octaves;
    settings.persistence = d.persistence;
    settings.scale = d.noiseScale;
    settings.maxHeight = d.maxHeight;
    settings.mapSize = d.width;
    settings.patches = d.patchesPerSide;
    settings.heightImage = source.heightsPath;
    settings.noiseMultiply.reset();
    // The folder's heights are already eroded; its grounds are chosen as they were when saved.
    settings.erosion = ErosionSettings{};
    settings.groundsFromTerrain = d.groundsFromTerrain;
    settings.sun = SunAnglesOf(FolderCastTowardsSun(source));
    return true;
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
