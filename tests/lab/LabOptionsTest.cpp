// The lab's options: values in range are taken exactly, anything else is refused in the one
// form and leaves the default.
#include "lab/LabOptions.h"

#include <gtest/gtest.h>

namespace {

// Runs one argument through the option table and returns what came of it. The table writes into
// the local settings, which start at their defaults, so a field the argument did not reach still
// holds its default. The caller's problems are replaced, not appended to.
LabSettings Parse(const std::string& argument, std::vector<std::string>& problems)
{
    LabSettings settings;
    // The callback answers true whatever string it is handed, so no row that uses this helper can
    // fail because of its answer.
    problems = ApplyOptions({argument}, LabOptionTable(settings), [](const std::string&) { return true; });
    return settings;
}

}  // namespace

TEST(LabOptions, GoodValuesAreTaken)
{
    // Each row brings its own predicate because the options fill fields of different types: ints,
    // floats, a string, flags and optionals.
    struct Case {
        const char* argument;
        std::function<bool(const LabSettings&)> holds;
    };
    // Where a range has ends, rows sit right on them: 1 and 12 octaves, a scale of 0.1 and 16, a
    // map size of 2048. Fractions are compared exactly, so 0.35 has to be read as the very float
    // that 0.35f is. The seed 4294967295 is the largest 32-bit unsigned value and would not fit a
    // signed int. -LookAt and -LOD show that the case of a name does not matter. The -lod rows
    // compare with == because an empty optional equals neither true nor false, so an unset value
    // fails both.
    const Case cases[] = {
        {"-octaves:12", [](const LabSettings& s) { return s.octaves == 12; }},
        {"-octaves:1", [](const LabSettings& s) { return s.octaves == 1; }},
        {"-persistence:0", [](const LabSettings& s) { return s.persistence == 0.0f; }},
        {"-persistence:0.35", [](const LabSettings& s) { return s.persistence == 0.35f; }},
        {"-scale:16", [](const LabSettings& s) { return s.scale == 16.0f; }},
        {"-scale:0.1", [](const LabSettings& s) { return s.scale == 0.1f; }},
        {"-maxheight:200", [](const LabSettings& s) { return s.maxHeight == 200.0f; }},
        {"-mapsize:2048", [](const LabSettings& s) { return s.mapSize == 2048; }},
        {"-mapsize:300", [](const LabSettings& s) { return s.mapSize == 300; }},
        {"-patches:64", [](const LabSettings& s) { return s.patches == 64; }},
        {"-heightimage:media/x.png", [](const LabSettings& s) { return s.heightImage == "media/x.png"; }},
        {"-sun:300,20", [](const LabSettings& s) { return s.sun && s.sun->azimuth == 300.0 && s.sun->elevation == 20.0; }},
        {"-eye:1.5,-2,300", [](const LabSettings& s) { return s.eye && (*s.eye == WorldPoint{1.5f, -2.0f, 300.0f}); }},
        {"-LookAt:0,0,0", [](const LabSettings& s) { return s.lookAt && (*s.lookAt == WorldPoint{0.0f, 0.0f, 0.0f}); }},
        {"-seed:4294967295", [](const LabSettings& s) { return s.seed == 4294967295u; }},
        {"-clearance:0", [](const LabSettings& s) { return !s.groundClearance; }},
        {"-clearance:1", [](const LabSettings& s) { return s.groundClearance; }},
        {"-lod:0", [](const LabSettings& s) { return s.levelOfDetail == false; }},
        {"-LOD:1", [](const LabSettings& s) { return s.levelOfDetail == true; }},
        {"-groundcache:0", [](const LabSettings& s) { return !s.groundCache; }},
        {"-groundcache:1", [](const LabSettings& s) { return s.groundCache; }},
    };
    // Problems and settings are new for each row, so nothing one argument set can satisfy the
    // next. EXPECT lets the remaining rows run after a failure, and the streamed argument names
    // the row.
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const LabSettings settings = Parse(c.argument, problems);
        EXPECT_TRUE(problems.empty()) << c.argument;
        EXPECT_TRUE(c.holds(settings)) << c.argument;
    }
}

TEST(LabOptions, BadValuesAreRefusedAndDefaultsKept)
{
    // The second member is only the reason; the full line is put together from it and the argument
    // in the loop below.
    struct Case {
        const char* argument;
        const char* why;
    };
    // Number rows lie just past a limit, such as 0 and 13 for octaves or 15 for the map size, or
    // are no plain number at all. NaN needs its own row because it compares false with both
    // limits, so a test for "below or above" would let it pass. "-scale: 2" has a leading space,
    // which strtof would skip. An empty value after ':' gets the option's own reason, while
    // "-clearance" without a ':' gets the general one. Lists fail for too few parts, too many, or
    // an empty last part.
    const Case cases[] = {
        {"-octaves:0", "expects a whole number from 1 to 12"},
        {"-octaves:13", "expects a whole number from 1 to 12"},
        {"-persistence:1.01", "expects a number from 0 to 1"},
        {"-persistence:-0.1", "expects a number from 0 to 1"},
        {"-persistence:abc", "expects a number from 0 to 1"},
        {"-persistence:nan", "expects a number from 0 to 1"},
        {"-scale:0.05", "expects a number from 0.1 to 16"},
        {"-scale: 2", "expects a number from 0.1 to 16"},
        {"-maxheight:201", "expects a number from 1 to 200"},
        {"-maxheight:", "expects a number from 1 to 200"},
        {"-mapsize:15", "expects a whole number from 16 to 2048"},
        {"-mapsize:4096", "expects a whole number from 16 to 2048"},
        {"-patches:65", "expects a whole number from 1 to 64"},
        {"-heightimage:", "expects an image file after ':'"},
        {"-sun:300", "expects AZ,EL in degrees: an azimuth from 0 to 360, an elevation from 0 to 90"},
        {"-sun:361,20", "expects AZ,EL in degrees: an azimuth from 0 to 360, an elevation from 0 to 90"},
        {"-sun:10,-5", "expects AZ,EL in degrees: an azimuth from 0 to 360, an elevation from 0 to 90"},
        {"-sun:10,20,30", "expects AZ,EL in degrees: an azimuth from 0 to 360, an elevation from 0 to 90"},
        {"-eye:1,2", "expects three numbers X,Y,Z"},
        {"-eye:1,2,", "expects three numbers X,Y,Z"},
        {"-lookat:1,2,inf", "expects three numbers X,Y,Z"},
        {"-clearance:2", "expects a whole number from 0 to 1"},
        {"-clearance:off", "expects a whole number from 0 to 1"},
        {"-clearance", "expects a value after ':'"},
        {"-lod:2", "expects a whole number from 0 to 1"},
        {"-lod:yes", "expects a whole number from 0 to 1"},
        {"-groundcache:2", "expects a whole number from 0 to 1"},
    };
    const LabSettings defaults;
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const LabSettings settings = Parse(c.argument, problems);
        // This has to stop the test, because problems[0] is read next and an empty vector has no
        // such element. Exactly one problem also means that a bad value is not reported twice.
        ASSERT_EQ(problems.size(), 1u) << c.argument;
        EXPECT_EQ(problems[0], OptionProblemLine(c.argument, c.why));
        // The fields are compared whichever option the row names, so a refused value that ended up
        // in a different option's field shows as well.
        EXPECT_EQ(settings.octaves, defaults.octaves) << c.argument;
        EXPECT_EQ(settings.persistence, defaults.persistence) << c.argument;
        EXPECT_EQ(settings.scale, defaults.scale) << c.argument;
        EXPECT_EQ(settings.maxHeight, defaults.maxHeight) << c.argument;
        EXPECT_EQ(settings.mapSize, defaults.mapSize) << c.argument;
        EXPECT_EQ(settings.patches, defaults.patches) << c.argument;
        EXPECT_EQ(settings.heightImage, defaults.heightImage) << c.argument;
        // The clearance flag is on by default, so -clearance:2 and -clearance:off must not have
        // switched it off.
        EXPECT_TRUE(settings.groundClearance) << c.argument;
        // These four are optionals, and the condition asks whether they hold a value, not what it
        // is. A level of detail set to false would therefore fail here too.
        EXPECT_FALSE(settings.sun || settings.eye || settings.lookAt || settings.levelOfDetail) << c.argument;
    }
}

// Writes a state as a command line, splits that line into arguments and reads them into fresh
// settings. The exact text is checked as well as the values, so a writer and a reader that were
// wrong in the same way would still be noticed.
TEST(LabOptions, TheCommandLineOfAStateRebuildsThatState)
{
    // Options are written only where they differ from the defaults, so each value set here has to
    // differ for its option to appear. The level of detail stays unset, and accordingly no -lod is
    // expected.
    LabSettings state;
    state.octaves = 9;
    state.persistence = 0.45f;
    state.scale = 3.3f;
    state.maxHeight = 55.0f;
    state.mapSize = 512;
    state.patches = 16;
    state.heightImage = "media/other.png";
    state.sun = SunAngles{300.0, 20.0};
    state.eye = WorldPoint{-19.3f, 19.7f, -19.3f};
    state.lookAt = WorldPoint{100.0f, 0.0f, 0.5f};
    state.groundClearance = false;
    state.groundCache = false;
    // The seed is passed beside the settings, not taken from state.seed, yet it comes back in
    // read.seed.
    const std::string line = LabCommandLine(state, 677u);
    // The order of the options is fixed, and numbers appear in a short form: 0.45f as 0.45, not as
    // the longer decimal value the float really has.
    EXPECT_EQ(line, "-seed:677 -octaves:9 -persistence:0.45 -scale:3.3 -maxheight:55 -mapsize:512 -patches:16 "
                    "-heightimage:media/other.png -sun:300,20 -eye:-19.3,19.7,-19.3 -lookat:100,0,0.5 -clearance:0 "
                    "-groundcache:0");

    std::vector<std::string> arguments;
    // Cuts the line at single spaces. "-seed:677" ends at index 9, so the next argument starts at
    // 10. After the last argument find gives npos, which min turns into the line's size; start
    // then becomes size + 1 and the loop ends. This works only while no value contains a space, as
    // is true of the image path used here.
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t space = std::min(line.find(' ', start), line.size());
        arguments.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    LabSettings read;
    // Here the callback answers false, the opposite of the one in Parse, so reading back a written
    // line must not depend on a yes from it.
    EXPECT_TRUE(ApplyOptions(arguments, LabOptionTable(read), [](const std::string&) { return false; }).empty());
    EXPECT_EQ(read.seed, 677u);
    EXPECT_EQ(read.octaves, state.octaves);
    // The floats must be equal to the last bit: the digits written have to be enough to find the
    // same float again.
    EXPECT_EQ(read.persistence, state.persistence);
    EXPECT_EQ(read.scale, state.scale);
    EXPECT_EQ(read.maxHeight, state.maxHeight);
    EXPECT_EQ(read.mapSize, state.mapSize);
    EXPECT_EQ(read.patches, state.patches);
    EXPECT_EQ(read.heightImage, state.heightImage);
    EXPECT_EQ(read.eye, state.eye);
    EXPECT_EQ(read.lookAt, state.lookAt);
    EXPECT_EQ(read.groundClearance, state.groundClearance);
    EXPECT_EQ(read.groundCache, state.groundCache);
    // Dereferencing an empty optional is undefined, so the test stops here if no sun was read.
    ASSERT_TRUE(read.sun);
    EXPECT_EQ(read.sun->azimuth, 300.0);

    // With nothing changed from the defaults, the seed is the only option left to write.
    EXPECT_EQ(LabCommandLine(LabSettings(), 7u), "-seed:7");
}

TEST(LabOptions, LevelOfDetailFollowsTheMapSizeUntilSetAndIsWrittenOnlyWhereItDiffers)
{
    struct Case {
        int mapSize;
        std::optional<bool> levelOfDetail;
        bool used;
        const char* commandLine;
    };
    // Unset, the level of detail is off at 256 points and on from 257. -lod is written only when
    // the set value disagrees with that rule: true at 256 gives -lod:1, while true at 2048 adds
    // nothing. The first row's line is empty because 256 is also the default map size.
    const Case cases[] = {
        {256, std::nullopt, false, ""},
        {257, std::nullopt, true, "-mapsize:257"},
        {2048, std::nullopt, true, "-mapsize:2048"},
        {256, true, true, "-lod:1"},
        {2048, false, false, "-mapsize:2048 -lod:0"},
        {2048, true, true, "-mapsize:2048"},
    };
    for (const Case& c : cases) {
        LabSettings settings;
        settings.mapSize = c.mapSize;
        settings.levelOfDetail = c.levelOfDetail;
        EXPECT_EQ(UsesLevelOfDetail(settings), c.used) << c.mapSize;
        // Passing no seed leaves -seed out, so the expected text holds only the options under
        // test.
        EXPECT_EQ(LabCommandLine(settings, std::nullopt), c.commandLine) << c.mapSize;
    }
}
