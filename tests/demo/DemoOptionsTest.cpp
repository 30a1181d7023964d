#include "demo/DemoOptions.h"

#include <gtest/gtest.h>

#include <sstream>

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
    EXPECT_EQ(ParseDemoOptions({}, errors).exportTextureSize, 2048);
}

TEST(DemoOptions, BadExportValuesAreReportedAndIgnored)
{
    for (const char* bad : {"-export:", "-export", "-exporttexture:", "-exporttexture:15", "-exporttexture:8193",
                            "-exporttexture:2k"}) {
        std::ostringstream errors;
        const DemoOptions options = ParseDemoOptions({bad}, errors);
        EXPECT_TRUE(options.exportFolder.empty()) << bad;
        EXPECT_EQ(options.exportTextureSize, 2048) << bad;
        EXPECT_NE(errors.str().find(bad), std::string::npos) << errors.str();
    }
}
