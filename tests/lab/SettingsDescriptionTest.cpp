// The lab's settings as a terrain description and back. Every field both directions carry is a
// row of one table, so a field that one direction forgets comes back as the other side's default
// and fails its row; a terrain opened and left as it was is described as its folder describes it.
#include "lab/SettingsDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// One field in both records, with a value for each that is neither side's default nor the
// other row's, so that a field left out of a mapping cannot come back right by chance.
struct CarriedField {
    // Printed when a row fails, since the comparisons themselves yield only true or false.
    const char* name;
    // The setters and comparisons come in pairs, one pair for each record. The two round-trip
    // tests walk the same table, one using the settings pair and the other the description pair,
    // so a new field needs just one row to be covered both ways.
    std::function<void(LabSettings&)> setInSettings;
    std::function<bool(const LabSettings&, const LabSettings&)> sameInSettings;
    std::function<void(TerrainDescription&)> setInDescription;
    std::function<bool(const TerrainDescription&, const TerrainDescription&)> sameInDescription;
};

// Directions are compared with a tolerance because they pass through azimuth and elevation on the
// way and are computed anew from those angles.
bool Near(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return std::fabs(a[0] - b[0]) < 1e-6f && std::fabs(a[1] - b[1]) < 1e-6f && std::fabs(a[2] - b[2]) < 1e-6f;
}

// The table is built on the first call and then shared; callers receive a reference to the same
// constant rows.
const std::vector<CarriedField>& CarriedFields()
{
    static const std::vector<CarriedField> fields = {
        {"octaves", [](LabSettings& s) { s.octaves = 11; },
         [](const LabSettings& a, const LabSettings& b) { return a.octaves == b.octaves; },
         [](TerrainDescription& d) { d.octaves = 3; },
         [](const TerrainDescription& a, const TerrainDescription& b) { return a.octaves == b.octaves; }},
        {"persistence", [](LabSettings& s) { s.persistence = 0.35f; },
         [](const LabSettings& a, const LabSettings& b) { return a.persistence == b.persistence; },
         [](TerrainDescription& d) { d.persistence = 0.8f; },
         [](const TerrainDescription& a, const TerrainDescription& b) { return a.persistence == b.persistence; }},
        {"scale", [](LabSettings& s) { s.scale = 4.5f; },
         [](const LabSettings& a, const LabSettings& b) { return a.scale == b.scale; },
         [](TerrainDescription& d) { d.noiseScale = 0.7f; },
         [](const TerrainDescription& a, const TerrainDescription& b) { return a.noiseScale == b.noiseScale; }},
        {"max height", [](LabSettings& s) { s.maxHeight = 55.0f; },
         [](const LabSettings& a, const LabSettings& b) { return a.maxHeight == b.maxHeight; },
         [](TerrainDescription& d) { d.maxHeight = 120.0f; },
         [](const TerrainDescription& a, const TerrainDescription& b) { return a.maxHeight == b.maxHeight; }},
        {"map size", [](LabSettings& s) { s.mapSize = 512; },
         [](const LabSettings& a, const LabSettings& b) { return a.mapSize == b.mapSize; },
         [](TerrainDescription& d) { d.width = d.height = 128; },
         [](const TerrainDescription& a, const TerrainDescription& b) {
             // The settings hold one map size where the description has a width and a height, so
             // both must come back from that single number.
             return a.width == b.width && a.height == b.height;
         }},
        {"patches", [](LabSettings& s) { s.patches = 12; },
         [](const LabSettings& a, const LabSettings& b) { return a.patches == b.patches; },
         [](TerrainDescription& d) { d.patchesPerSide = 20; },
         [](const TerrainDescription& a, const TerrainDescription& b) { return a.patchesPerSide == b.patchesPerSide; }},
        {"grounds", [](LabSettings& s) { s.groundsFromTerrain = true; },
         [](const LabSettings& a, const LabSettings& b) { return a.groundsFromTerrain == b.groundsFromTerrain; },
         [](TerrainDescription& d) { d.groundsFromTerrain = false; },
         [](const TerrainDescription& a, const TerrainDescription& b) {
             // A flag has only two values, so the settings row uses true and the description row
             // false. The second is a real change only because the test that applies it starts
             // from true.
             return a.groundsFromTerrain == b.groundsFromTerrain;
         }},
        {"sun", [](LabSettings& s) { s.sun = SunAngles{200.0, 35.0}; },
         [](const LabSettings& a, const LabSettings& b) {
             // Both suns must be present before they are dereferenced. The angles are allowed 1e-4
             // degrees because the description stores the sun as a float direction, from which
             // they are worked out again.
             return a.sun && b.sun && std::fabs(a.sun->azimuth - b.sun->azimuth) < 1e-4 &&
                    std::fabs(a.sun->elevation - b.sun->elevation) < 1e-4;
         },
         [](TerrainDescription& d) { d.castTowardsSun = d.directionToSun = DirectionToSun({75.0, 20.0}); },
         [](const TerrainDescription& a, const TerrainDescription& b) {
             // The description keeps two directions while the settings have one sun, so both are
             // checked against what that one sun gives.
             return Near(a.castTowardsSun, b.castTowardsSun) && Near(a.directionToSun, b.directionToSun);
         }},
    };
    return fields;
}

// Facts for a scene built with exactly these settings and not opened from a folder, as
// stillAsOpened is left unset. The two seeds differ, so a description that swapped them would be
// noticed.
SceneFacts BuiltWith(const LabSettings& settings)
{
    SceneFacts facts;
    facts.rebuildingSeed = 77;
    facts.noiseSeed = 123;
    facts.builtWith = settings;
    return facts;
}

// The path handed to SettingsForDescription as the place of the folder's heights. It becomes the
// height image of the settings, whatever image the description itself names.
constexpr const char* kHeights = "folder/height.r32";

}  // namespace

TEST(SettingsDescription, SettingsComeBackFromTheirDescription)
{
    LabSettings settings;
    // All rows are applied to one object before it is described, so a mapping that writes one
    // field into another's place is caught as well.
    for (const CarriedField& field : CarriedFields())
        field.setInSettings(settings);
    const TerrainDescription description = DescribeTerrain(settings, BuiltWith(settings));
    // Starts at the defaults, as does the current state passed below, so a field that is not
    // carried over has nowhere to get the right value from.
    LabSettings back;
    std::string refusal;
    // Stops on a refusal, since comparing the fields would then say nothing about the mapping; the
    // reason is printed.
    ASSERT_TRUE(SettingsForDescription(description, kHeights, LabSettings(), back, refusal)) << refusal;
    for (const CarriedField& field : CarriedFields())
        EXPECT_TRUE(field.sameInSettings(back, settings)) << field.name;
}

TEST(SettingsDescription, DescriptionsComeBackFromTheirSettings)
{
    LabSettings start;
    // The start has a sun, but at other angles than the table's 75 and 20, so a direction kept
    // from the start cannot pass for the one set by the row.
    start.sun = SunAngles{10.0, 60.0};
    start.groundsFromTerrain = true;
    TerrainDescription description = DescribeTerrain(start, BuiltWith(start));
    for (const CarriedField& field : CarriedFields())
        field.setInDescription(description);
    LabSettings settings;
    std::string refusal;
    ASSERT_TRUE(SettingsForDescription(description, kHeights, LabSettings(), settings, refusal)) << refusal;
    // The scene counts as built with the settings just read, so this description has to be made
    // from them and cannot be a copy of the first.
    const TerrainDescription back = DescribeTerrain(settings, BuiltWith(settings));
    for (const CarriedField& field : CarriedFields())
        EXPECT_TRUE(field.sameInDescription(back, description)) << field.name;
}

TEST(SettingsDescription, AnOpenedTerrainLeftAsItWasIsDescribedAsItsFolderDescribesIt)
{
    // Besides the fields of the table, this sets ones the settings cannot give back: the height
    // unit, both seeds, the original image path, the command line and the erosion.
    TerrainDescription opened;
    opened.width = opened.height = 300;
    opened.maxHeight = 42.0f;
    opened.castTowardsSun = opened.directionToSun = DirectionToSun({135.0, 25.0});
    opened.heightUnit = "12.5 m";
    opened.seed = 4;
    opened.noiseSeed = 9;
    opened.noiseScale = 2.5f;
    opened.persistence = 0.45f;
    opened.octaves = 5;
    opened.patchesPerSide = 6;
    opened.heightImage = "dem/alps.hgt";
    opened.commandLine = "-seed:4 -heightimage:dem/alps.hgt";
    opened.erosion.iterations = 400;
    opened.groundsFromTerrain = true;

    LabSettings current;
    // The camera position is no part of the terrain, so it has to be taken over from the current
    // settings when a terrain is opened.
    current.eye = WorldPoint{1.0f, 2.0f, 3.0f};
    LabSettings settings;
    std::string refusal;
    ASSERT_TRUE(SettingsForDescription(opened, kHeights, current, settings, refusal)) << refusal;
    // The settings point at the folder's own height file, not at dem/alps.hgt, from which those
    // heights were once made.
    EXPECT_EQ(settings.heightImage, kHeights);
    EXPECT_EQ(settings.eye, current.eye);
    EXPECT_FALSE(settings.erosion.Enabled()) << "the folder's heights are eroded already";

    SceneFacts facts = BuiltWith(settings);
    // Differs from the opened terrain's 12.5 m on purpose: the first description must keep the
    // opened unit, the second must use this one.
    facts.heightUnit = "1 m";
    // Holding the opened description here is what makes DescribeTerrain repeat the folder's seeds,
    // image, unit and command line in place of the lab's own.
    facts.stillAsOpened = opened;
    TerrainDescription again = DescribeTerrain(settings, facts);
    // The export states the light as the built terrain casts it.
    again.castTowardsSun = opened.castTowardsSun;
    again.directionToSun = opened.directionToSun;
    // Comparing the JSON text covers whatever is written to the file in one step, without a list
    // of fields to keep up to date.
    EXPECT_EQ(TerrainJsonText(again), TerrainJsonText(opened));

    // Without the opened description the same settings count as the lab's own work: the seeds are
    // 77 and 123, the image is the folder's height file and the unit is 1 m.
    facts.stillAsOpened.reset();
    const TerrainDescription asTheLabMakesIt = DescribeTerrain(settings, facts);
    EXPECT_EQ(asTheLabMakesIt.seed, 77u);
    EXPECT_EQ(asTheLabMakesIt.noiseSeed, 123);
    EXPECT_EQ(asTheLabMakesIt.heightImage, kHeights);
    EXPECT_EQ(asTheLabMakesIt.heightUnit, "1 m");
    // rfind with position 0 can match only at the start, so this is a "begins with" test. The
    // space after 77 rules out a longer number such as 770.
    EXPECT_EQ(asTheLabMakesIt.commandLine.rfind("-seed:77 ", 0), 0u) << asTheLabMakesIt.commandLine;
    // The settings do hold an eye, taken from the current state above, so its absence shows that
    // it was left out on purpose.
    EXPECT_EQ(asTheLabMakesIt.commandLine.find("-eye"), std::string::npos) << "the view is not the terrain's";
}

TEST(SettingsDescription, NumbersOutsideTheLabsRangesAreRefusedWithTheirReason)
{
    struct Case {
        std::function<void(TerrainDescription&)> spoil;
        const char* refusal;
    };
    // Each row breaks one limit. The map size, height and patch count are named with their value
    // and range, while octaves, persistence and noise scale share one reason.
    const Case cases[] = {
        {[](TerrainDescription& d) { d.width = d.height = 4096; }, "a map of 4096 points a side is outside 16 .. 2048"},
        {[](TerrainDescription& d) { d.maxHeight = 0.5f; }, "a maximum height of 0.5 is outside 1 .. 200"},
        {[](TerrainDescription& d) { d.octaves = 13; }, "its generator settings are outside the lab's ranges"},
        {[](TerrainDescription& d) { d.persistence = 1.5f; }, "its generator settings are outside the lab's ranges"},
        {[](TerrainDescription& d) { d.noiseScale = 0.05f; }, "its generator settings are outside the lab's ranges"},
        {[](TerrainDescription& d) { d.patchesPerSide = 65; }, "65 patches a side is outside 1 .. 64"},
    };
    for (const Case& c : cases) {
        // The description starts from the default settings and is made anew for each row, so the
        // spoiled field is the only cause for a refusal.
        TerrainDescription description = DescribeTerrain(LabSettings(), BuiltWith(LabSettings()));
        c.spoil(description);
        LabSettings settings;
        // A mark in a field the description also carries: if values were copied before the checks
        // were finished, the 2 would be overwritten.
        settings.octaves = 2;
        std::string refusal;
        EXPECT_FALSE(SettingsForDescription(description, kHeights, LabSettings(), settings, refusal)) << c.refusal;
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(settings.octaves, 2) << "a refused description leaves the settings as they were";
    }
}
