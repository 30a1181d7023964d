// The erosion's and the grounds' options: good values taken, others refused in the one form with
// the default kept, the command line writing back exactly what rebuilds the state, and the
// grounds following the terrain's shape unless told.
#include <gtest/gtest.h>

#include <functional>

#include "lab/LabOptions.h"

namespace {

// Starts from default settings and lets the option table, built over that same local object, write
// the accepted values into it. Whatever `problems` held before is replaced, so one vector can
// serve several calls. The callback answers true to every string it is given, so a case such as
// -heightimage:other.png doesn't hang on its answer.
LabSettings Parse(const std::vector<std::string>& arguments, std::vector<std::string>& problems)
{
    LabSettings settings;
    problems = ApplyOptions(arguments, LabOptionTable(settings), [](const std::string&) { return true; });
    return settings;
}

}  // namespace

TEST(ErosionOptions, GoodValuesAreTaken)
{
    struct Case {
        const char* argument;
        // Each case checks just the field its argument sets.
        std::function<bool(const LabSettings&)> holds;
    };
    // The range ends are taken as well as values inside: 0 and 5000 iterations, 0 and 10 for rain,
    // 0 and 90 degrees for talus. Zero iterations count as erosion switched off, and -GROUNDS:0
    // shows that the case of an option's name doesn't matter. The fractions used have exact float
    // values, so == is enough.
    const Case cases[] = {
        {"-erosion:300", [](const LabSettings& s) { return s.erosion.iterations == 300; }},
        {"-erosion:0", [](const LabSettings& s) { return !s.erosion.Enabled(); }},
        {"-erosion:5000", [](const LabSettings& s) { return s.erosion.iterations == 5000; }},
        {"-rain:0", [](const LabSettings& s) { return s.erosion.rain == 0.0f; }},
        {"-rain:10", [](const LabSettings& s) { return s.erosion.rain == 10.0f; }},
        {"-capacity:0", [](const LabSettings& s) { return s.erosion.capacity == 0.0f; }},
        {"-capacity:2.5", [](const LabSettings& s) { return s.erosion.capacity == 2.5f; }},
        {"-talus:0", [](const LabSettings& s) { return s.erosion.talusDegrees == 0.0f; }},
        {"-talus:90", [](const LabSettings& s) { return s.erosion.talusDegrees == 90.0f; }},
        {"-grounds:1", [](const LabSettings& s) { return s.groundsFromTerrain == true; }},
        {"-GROUNDS:0", [](const LabSettings& s) { return s.groundsFromTerrain == false; }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const LabSettings settings = Parse({c.argument}, problems);
        EXPECT_TRUE(problems.empty()) << c.argument;
        EXPECT_TRUE(c.holds(settings)) << c.argument;
    }
}

TEST(ErosionOptions, BadValuesAreRefusedInTheOneFormAndTheDefaultKept)
{
    struct Case {
        const char* argument;
        const char* line;
    };
    // The numbers lie just outside a bound, such as 5001 or 10.5, and the words are no numbers at
    // all. "nan" needs a case of its own: number parsers such as strtof accept it, and it compares
    // false with both bounds, so a check for "below 0 or above 90" would let it through.
    const Case cases[] = {
        {"-erosion:-1", "ignoring '-erosion:-1': expects a whole number from 0 to 5000"},
        {"-erosion:5001", "ignoring '-erosion:5001': expects a whole number from 0 to 5000"},
        {"-erosion:many", "ignoring '-erosion:many': expects a whole number from 0 to 5000"},
        {"-rain:10.5", "ignoring '-rain:10.5': expects a number from 0 to 10"},
        {"-capacity:-0.1", "ignoring '-capacity:-0.1': expects a number from 0 to 10"},
        {"-talus:91", "ignoring '-talus:91': expects a number from 0 to 90"},
        {"-talus:nan", "ignoring '-talus:nan': expects a number from 0 to 90"},
        {"-grounds:terrain", "ignoring '-grounds:terrain': expects a whole number from 0 to 1"},
        {"-grounds:2", "ignoring '-grounds:2': expects a whole number from 0 to 1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const LabSettings settings = Parse({c.argument}, problems);
        // This has to stop the test on failure, since the next line reads problems[0].
        ASSERT_EQ(problems.size(), 1u) << c.argument;
        // A search instead of an equality, so text around the expected line is allowed.
        EXPECT_NE(problems[0].find(c.line), std::string::npos) << problems[0];
        // The whole erosion struct is compared, so a refused value may not have disturbed a
        // neighbouring field either.
        EXPECT_TRUE(settings.erosion == ErosionSettings()) << c.argument;
        EXPECT_FALSE(settings.groundsFromTerrain) << c.argument;
    }
}

TEST(ErosionOptions, TheCommandLineRebuildsTheSameState)
{
    // Besides single options, the states include a grounds choice that goes against what the shape
    // implies (-erosion:300 with -grounds:0) and one that stands without any change of shape
    // (-grounds:1 alone).
    const std::vector<std::vector<std::string>> states = {
        {},
        {"-erosion:300"},
        {"-erosion:120", "-rain:2.5", "-capacity:0.3", "-talus:33.5"},
        {"-rain:3"},
        {"-erosion:300", "-grounds:0"},
        {"-mapsize:512", "-grounds:0"},
        {"-grounds:1"},
    };
    for (const std::vector<std::string>& arguments : states) {
        std::vector<std::string> problems;
        const LabSettings settings = Parse(arguments, problems);
        ASSERT_TRUE(problems.empty());
        const std::string line = LabCommandLine(settings, std::nullopt);
        std::vector<std::string> written;
        // Splits the line at single spaces. In "-erosion:120 -rain:2.5" the first space is at 12,
        // so the next word starts at 13; the last word finds no space, takes the rest and ends the
        // loop. An empty line yields no words, which parses back to the defaults.
        for (std::size_t start = 0; start < line.size();) {
            const std::size_t space = line.find(' ', start);
            written.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
            start = space == std::string::npos ? line.size() : space + 1;
        }
        const LabSettings rebuilt = Parse(written, problems);
        EXPECT_TRUE(rebuilt.erosion == settings.erosion) << line;
        // The resulting choice is compared, not the stored option, because the line may leave out
        // a -grounds that the shape already implies.
        EXPECT_EQ(UsesGroundsFromTerrain(rebuilt), UsesGroundsFromTerrain(settings)) << line;
    }
    std::vector<std::string> problems;
    // The seed comes from the second argument and leads the line; rain and capacity, still at
    // their defaults, aren't written.
    EXPECT_EQ(LabCommandLine(Parse({"-erosion:300", "-talus:40"}, problems), 7u), "-seed:7 -erosion:300 -talus:40");
    // -grounds:1 is dropped here, as -erosion:300 alone already takes the grounds from the
    // terrain.
    EXPECT_EQ(LabCommandLine(Parse({"-erosion:300", "-grounds:1"}, problems), std::nullopt), "-erosion:300");
}

TEST(GroundsChoice, FollowsTheShapeUnlessTold)
{
    struct Case {
        std::vector<std::string> arguments;
        bool fromTerrain;
    };
    // A different height image, map size, maximum height or erosion turns the choice on; seed,
    // octaves, sun and rain by itself don't. An explicit -grounds:0 must stay distinct from no
    // option at all: with -erosion:20 the first gives false, the second true.
    const Case cases[] = {
        {{}, false},
        {{"-seed:7", "-octaves:3", "-sun:10,20"}, false},
        {{"-heightimage:other.png"}, true},
        {{"-mapsize:512"}, true},
        {{"-maxheight:60"}, true},
        {{"-erosion:20"}, true},
        {{"-rain:4"}, false},
        {{"-erosion:20", "-grounds:0"}, false},
        {{"-grounds:1"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // The label must not read arguments[0] for the first case, whose list is empty.
        EXPECT_EQ(UsesGroundsFromTerrain(Parse(c.arguments, problems)), c.fromTerrain)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}
