// Which setting is which field of a terrain description, both ways, and the lab's ranges a
// description must keep to be opened.
#include "lab/SettingsDescription.h"

namespace {

// Both ends belong to the range. A NaN fails both comparisons and so counts as outside.
bool InRange(double value, double min, double max)
{
    return value >= min && value <= max;
}

// The view and how the camera flies are not part of the terrain; the sun is, as its light map
// depends on it.
LabSettings TerrainOnly(LabSettings settings)
{
    // LabCommandLine writes the optional points when they are set and the clearance when it
    // differs from its default, so these resets keep all three out of the line.
    settings.eye.reset();
    settings.lookAt.reset();
    settings.groundClearance = LabSettings().groundClearance;
    return settings;
}

// How the heights were made and how to make them again.
void DescribeMaking(const LabSettings& settings, const SceneFacts& facts, TerrainDescription& d)
{
    // SettingsForDescription points heightImage at the opened heights and clears the erosion, so
    // the settings no longer tell how those heights were made. The opened description still does
    // and is copied instead.
    if (facts.stillAsOpened) {
        const TerrainDescription& opened = *facts.stillAsOpened;
        d.seed = opened.seed;
        d.noiseSeed = opened.noiseSeed;
        d.noiseScale = opened.noiseScale;
        d.persistence = opened.persistence;
        d.octaves = opened.octaves;
        d.heightImage = opened.heightImage;
        d.commandLine = opened.commandLine;
        d.heightUnit = opened.heightUnit;
        d.erosion = opened.erosion;
        return;
    }
    d.seed = facts.rebuildingSeed.value_or(0);
    d.noiseSeed = facts.noiseSeed;
    d.noiseScale = settings.scale;
    d.persistence = settings.persistence;
    d.octaves = settings.octaves;
    d.heightImage = settings.heightImage;
    // Without a seed that draws the noise again, no command line could rebuild the terrain, so
    // LabCommandLine is not asked for one.
    d.commandLine = facts.rebuildingSeed ? LabCommandLine(TerrainOnly(settings), facts.rebuildingSeed) : "";
    d.heightUnit = facts.heightUnit;
    d.erosion = facts.builtWith.erosion;
}

}  // namespace

TerrainDescription DescribeTerrain(const LabSettings& settings, const SceneFacts& facts)
{
    TerrainDescription d;
    d.width = settings.mapSize;
    d.height = settings.mapSize;
    d.maxHeight = settings.maxHeight;
    // With no sun set, both directions keep the values a new TerrainDescription starts with.
    if (settings.sun) {
        d.directionToSun = DirectionToSun(*settings.sun);
        d.castTowardsSun = d.directionToSun;
    }
    // The count the build really uses, which can differ from the slider's; opening the description
    // makes it the setting.
    d.patchesPerSide = PatchesForMap(settings.patches, settings.mapSize);
    d.groundsFromTerrain = UsesGroundsFromTerrain(facts.builtWith);
    DescribeMaking(settings, facts, d);
    return d;
}

bool SettingsForDescription(const TerrainDescription& d, const std::string& heightsPath, const LabSettings& current,
                            LabSettings& settings, std::string& refusal)
{
    const auto refuse = [&refusal](const std::string& what) {
        refusal = what;
        return false;
    };
    // All checks come before the first write to settings, so a refusal at any of them leaves it as
    // it was.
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
    // Starts from the current settings, so that fields not assigned below, such as the view, the
    // seed and the camera's options, carry over.
    settings = current;
    settings.octaves = d.octaves;
    settings.persistence = d.persistence;
    settings.scale = d.noiseScale;
    settings.maxHeight = d.maxHeight;
    settings.mapSize = d.width;
    settings.patches = d.patchesPerSide;
    settings.heightImage = heightsPath;
    // Left unset, so that NoiseMultiplies decides by the height source again instead of by an
    // earlier choice in the lab.
    settings.noiseMultiply.reset();
    // The heights are already eroded; the grounds are chosen as they were when described.
    settings.erosion = ErosionSettings{};
    settings.groundsFromTerrain = d.groundsFromTerrain;
    // The sun is set from here on, even if the current settings left it to the host. A direction
    // below the horizon comes back with elevation 0.
    settings.sun = SunAnglesOf(d.castTowardsSun);
    return true;
}
