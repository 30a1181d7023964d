// The demo's options, and the command line as a whole: the kit's rows and the demo's share one
// form of complaint and one help text.
#include "demo/DemoOptions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/framework/KitOptions.h"

// Checks how command line arguments become the demo's options, and that the demo's parser and the
// kit's work as one. The first tests hand ParseDemoOptions a list of arguments and a stream, then
// look at the fields it returns and the text it wrote. Complaints sends a single argument through
// both parsers and gathers their messages in one list, which the last two tests compare whole. The
// help test then walks the rows of both option tables, so a row added to either is checked without
// a new test.
TEST(DemoOptions, ReadsSeedAndDumpFolder)
{
    std::ostringstream errors;
    const DemoOptions options = ParseDemoOptions({"-width:640", "-seed:7", "-dumpmaps:out/maps", "-windowed"}, errors);
    ASSERT_TRUE(options.seed.has_value());
    EXPECT_EQ(*options.seed, 7u);
    EXPECT_EQ(options.dumpMapsFolder, "out/maps");
    EXPECT_EQ(errors.str(), "");
}

TEST(DemoOptions, BadValuesAreReportedAndIgnored)
{
    for (const char* bad : {"-seed:", "-seed", "-seed:abc", "-seed:-3", "-seed:12x", "-seed:99999999999", "-dumpmaps:",
                            "-dumpmaps"}) {
        // The stream is new for each case, so a message left by an earlier case cannot satisfy the
        // search below.
        std::ostringstream errors;
        const DemoOptions options = ParseDemoOptions({bad}, errors);
        EXPECT_FALSE(options.seed.has_value()) << bad;
        EXPECT_TRUE(options.dumpMapsFolder.empty()) << bad;
        EXPECT_NE(errors.str().find(bad), std::string::npos) << "the message names the option: " << errors.str();
    }
}

TEST(DemoOptions, OtherOptionsAreLeftToTheKit)
{
    std::ostringstream errors;
    // The first two begin with the name of a demo option, so a parser that compared only the start
    // of the argument would take them.
    const DemoOptions options = ParseDemoOptions({"-seedling:3", "-dumpmapsx:y", "-forceref"}, errors);
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_TRUE(options.dumpMapsFolder.empty());
    EXPECT_EQ(errors.str(), "");
}

TEST(DemoOptions, ExportFolderAndTextureSize)
{
    std::ostringstream errors;
    const DemoOptions options = ParseDemoOptions({"-export:out/x", "-exporttexture:512"}, errors);
    EXPECT_EQ(options.exportFolder, "out/x");
    EXPECT_EQ(options.exportTextureSize, 512);
    EXPECT_EQ(errors.str(), "");
    // Without arguments the size is 2048, the same value the next test expects after a refused
    // one.
    EXPECT_EQ(ParseDemoOptions({}, errors).exportTextureSize, 2048);
}

TEST(DemoOptions, BadExportValuesAreReportedAndIgnored)
{
    // 15 and 8193 are whole numbers and still refused, so the size has a lower and an upper limit;
    // 2k fails for its trailing letter.
    for (const char* bad : {"-export:", "-export", "-exporttexture:", "-exporttexture:15", "-exporttexture:8193",
                            "-exporttexture:2k"}) {
        std::ostringstream errors;
        const DemoOptions options = ParseDemoOptions({bad}, errors);
        EXPECT_TRUE(options.exportFolder.empty()) << bad;
        EXPECT_EQ(options.exportTextureSize, 2048) << bad;
        EXPECT_NE(errors.str().find(bad), std::string::npos) << errors.str();
    }
}

namespace {

// Every complaint, the kit's or the demo's, as it reaches standard error.
std::vector<std::string> Complaints(const std::string& argument)
{
    std::ostringstream errors;
    ParseDemoOptions({argument}, errors);
    std::vector<std::string> lines;
    // A complaint spread over two lines would count as two here and fail the comparison with a
    // single expected line.
    std::istringstream demoLines(errors.str());
    for (std::string line; std::getline(demoLines, line);)
        lines.push_back(line);
    // The table is built on an options object, but only the names are wanted here. The kit's
    // parser gets them so that it does not call a demo option unknown: without them -seed:abc
    // would draw a second complaint.
    DemoOptions demoRows;
    std::vector<std::string> demoNames;
    for (const CommandLineOption& option : DemoOptionTable(demoRows))
        demoNames.push_back(option.name);
    for (const std::string& line : ParseKitOptions({argument}, demoNames).messages)
        lines.push_back(line);
    return lines;
}

}  // namespace

// Comparing with a list of exactly one string catches a missing complaint as well as a doubled
// one. The message repeats the argument as it was typed, so -WIDTH stays in capitals although it
// is matched as -width. The value 4294967296 is one more than the largest 32-bit unsigned number,
// and +3 is refused for its sign although 3 is in range.
TEST(CommandLine, EveryMalformedOptionGetsOneComplaintInOneForm)
{
    const struct {
        const char* argument;
        const char* why;
    } cases[] = {
        {"-width:abc", "expects a whole number from 1 to 16384"},
        {"-height:0", "expects a whole number from 1 to 16384"},
        {"-WIDTH", "expects a value after ':'"},
        {"-adapter:64", "expects a whole number from 0 to 63"},
        {"-forcevsync:2", "expects a whole number from 0 to 1"},
        {"-quitafterframe:+3", "expects a whole number from 1 to 2147483647"},
        {"-quitaftertime:-1", "expects a number of seconds, 0 or more"},
        {"-screenshot:", "expects a file name after ':'"},
        {"-windowed:yes", "takes no value"},
        {"-bogus", "unknown option"},
        {"stray", "unknown option"},
        {"-seed:abc", "expects a whole number from 0 to 4294967295"},
        {"-seed:4294967296", "expects a whole number from 0 to 4294967295"},
        {"/seed", "expects a value after ':'"},
        {"-dumpmaps:", "expects a folder after ':'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Complaints(c.argument),
                  std::vector<std::string>{ProgramName() + ": ignoring '" + c.argument + "': " + c.why});
}

TEST(CommandLine, HelpListsEveryRowOfBothTablesAndEachParses)
{
    DemoOptions demoRows;
    KitOptions kitRows;
    const std::string help = KitHelpText(DemoOptionTable(demoRows));
    EXPECT_NE(help.find("  -help, --help, -h, -?"), std::string::npos) << help;

    // Every line of the help is an option that parses: one of a few values of the form the row
    // shows is taken without complaint.
    const auto parsesWithSomeValue = [](const CommandLineOption& option) {
        if (option.value.empty())
            return Complaints(option.name).empty();
        // One accepted value is enough. A row that refuses 1 because of a lower limit may still
        // take 512, and rows that want a name, a pair or a triple find one further on.
        for (const char* value : {"1", "0.5", "16", "512", "out", "media/hm.bmp", "10,20", "1,2,3", "off"})
            if (Complaints(option.name + ":" + value).empty())
                return true;
        return false;
    };
    std::vector<CommandLineOption> rows = KitOptionTable(kitRows);
    for (CommandLineOption& row : DemoOptionTable(demoRows))
        rows.push_back(row);
    for (const CommandLineOption& row : rows) {
        const std::string form = row.value.empty() ? row.name : row.name + ":" + row.value;
        // The line break and two spaces in front and the space behind tie the match to a whole
        // entry, so a name that is only part of a longer one is not found by mistake.
        EXPECT_NE(help.find("\n  " + form + " "), std::string::npos) << form << " is not listed:\n" << help;
        EXPECT_FALSE(row.meaning.empty()) << form;
        EXPECT_TRUE(parsesWithSomeValue(row)) << form << " takes none of the example values";
    }
    for (const char* spelling : {"-help", "--help", "-h", "-?", "/?", "-HELP"})
        EXPECT_EQ(Complaints(spelling), std::vector<std::string>{}) << spelling;
}
