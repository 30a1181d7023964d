// The program's files on the offscreen device: the log across runs, the dumped maps, and a
// working folder without media.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "DemoRun.h"
#include "LogOrder.h"

namespace fs = std::filesystem;

namespace {

// Counts whole messages that are exactly equal; messages with a varying tail need a prefix match
// instead.
int Count(const std::vector<std::string>& messages, const std::string& wanted)
{
    return static_cast<int>(std::count(messages.begin(), messages.end(), wanted));
}

// Both dump tests go through this list, so a map added here is checked for repeatability and for
// size.
const char* const kMapFiles[] = {
    "height-map.png",  "random-noise.png", "combined-final.png", "blend-map-1.png",
    "blend-map-2.png", "blend-map-3.png",  "light-map.png",      "calculated-blend-map.png",
};

}  // namespace

TEST(LogFile, EachRunReplacesThePreviousLog)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:1 -quitafterframe:2"), 0);
    // Both runs share one folder, so a log that was appended to would hold the starting line
    // twice.
    ASSERT_EQ(run.Tavrune("-seed:2 -quitafterframe:2"), 0);
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(Count(messages, "Starting application..."), 1);
    EXPECT_EQ(messages.front(), "Starting application...");
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
}

TEST(LogFile, ALogThatCannotBeOpenedLeavesTheProgramRunning)
{
    DemoRun run;
    // A folder in the log's place cannot be opened as a file, whoever runs the test.
    fs::create_directory(fs::path(run.Folder()) / "tavrune.log");
    EXPECT_EQ(run.Tavrune("-seed:1 -quitafterframe:3 -screenshot:out.png"), 0) << run.ReadFile("stderr.txt");
    EXPECT_TRUE(fs::is_directory(fs::path(run.Folder()) / "tavrune.log"));
    // ReadPng gives width 0 for a missing picture, so this also proves that the run got as far as
    // saving its screenshot. 800 is the width used when no -width is given.
    EXPECT_EQ(run.ReadPng("out.png").width, 800);
}

TEST(DumpMaps, WritesTheEightMapsTheSameWayTwice)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:7 -dumpmaps:first -quitafterframe:5"), 0) << run.ReadFile("stderr.txt");
    ASSERT_EQ(run.Tavrune("-seed:7 -dumpmaps:second -quitafterframe:5"), 0) << run.ReadFile("stderr.txt");
    for (const char* file : kMapFiles) {
        const std::string first = run.ReadFile(std::string("first/") + file);
        // ReadFile returns empty text for a missing file, and two missing files would compare
        // equal below; this check rules that out.
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_EQ(first, run.ReadFile(std::string("second/") + file)) << file;
    }
    const Image heightMap = run.ReadPng("first/height-map.png");
    EXPECT_EQ(heightMap.width, 256);
    EXPECT_EQ(heightMap.height, 256);

    // The third run changes only the seed and the folder, so a difference in the noise map can
    // only come from the seed.
    ASSERT_EQ(run.Tavrune("-seed:8 -dumpmaps:third -quitafterframe:5"), 0);
    EXPECT_NE(run.ReadFile("first/random-noise.png"), run.ReadFile("third/random-noise.png"))
        << "another seed gives another noise map";
}

TEST(DumpMaps, WritesEveryMapAtItsRealSize)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:7 -mapsize:512 -patches:16 -sun:300,20 -dumpmaps:low-sun -quitafterframe:2"), 0)
        << run.ReadFile("stderr.txt");
    // A rejected option is reported on stderr while the program still exits with 0, so the exit
    // code alone would not show that all these options were accepted.
    EXPECT_EQ(run.ReadFile("stderr.txt"), "");
    // The log has to be read before the next run in this test, which replaces it.
    EXPECT_EQ(Count(run.LogMessages(), "DEBUG: HeightMap constructer called. Size: 512,512 Max height: 30"), 2);
    for (const char* file : kMapFiles) {
        const std::string name(file);
        const Image map = run.ReadPng("low-sun/" + name);
        // A map of another size than the media's gets its blend maps painted from the terrain,
        // at the terrain's size, like every other map.
        EXPECT_EQ(map.width, 512) << file;
        EXPECT_EQ(map.height, 512) << file;
    }

    // Told to take the media files' grounds, the blend maps are their pictures, whatever the size.
    ASSERT_EQ(run.Tavrune("-seed:7 -mapsize:512 -patches:16 -grounds:0 -dumpmaps:demo-sun -quitafterframe:2"), 0);
    // The expected size is read from the media file through the folder's link, so replacing that
    // picture does not break the test.
    const Image media = run.ReadPng("media/terrain/blendmap1.png");
    EXPECT_EQ(run.ReadPng("demo-sun/blend-map-1.png").width, media.width);
    EXPECT_EQ(run.ReadPng("demo-sun/blend-map-1.png").height, media.height);
    // Seed and map size are the same in both runs, so the terrain must match byte for byte. That
    // pins the light map's difference below on the light: the first run asked for -sun:300,20 and
    // the second kept the default sun.
    EXPECT_EQ(run.ReadFile("low-sun/combined-final.png"), run.ReadFile("demo-sun/combined-final.png"));
    EXPECT_NE(run.ReadFile("low-sun/light-map.png"), run.ReadFile("demo-sun/light-map.png"))
        << "the light map is cast for the sun asked for";
}

TEST(MissingMedia, EveryFailureIsLoggedAndTheProgramRunsOn)
{
    DemoRun run;
    // These are links made by the DemoRun constructor, so removing them leaves the source tree's
    // files alone. It has to happen before the run, which looks for both in its working folder.
    fs::remove(fs::path(run.Folder()) / "media");
    fs::remove(fs::path(run.Folder()) / "Terrain.fx");
    ASSERT_EQ(run.Tavrune("-seed:1 -quitafterframe:3 -screenshot:out.png"), 0) << run.ReadFile("stderr.txt");

    const std::vector<std::string> messages = run.LogMessages();
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(Count(messages, "*****ERROR***** Failed to load terrain texture: media/terrain/splatting" +
                                      std::to_string(k) + ".png"),
                  1);
    EXPECT_EQ(Count(messages, "*****ERROR***** Failed to load terrain blendmap."), 3);
    // Matched by prefix because more text follows the fixed part of this message.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.rfind("*****ERROR***** Failed to load terrain effect file. ", 0) == 0;
                            }),
              1);
    // Without hm.bmp the image map stays flat, and so does the combined map; the log says why.
    EXPECT_EQ(Count(messages, "*****ERROR***** Failed to load height map image: media/hm.bmp: cannot open the file "
                              "(No such file or directory)"),
              1);
    // A minimum and maximum of 0 show that the combined map was still built, from flat input,
    // rather than skipped.
    EXPECT_EQ(Count(messages, "DEBUG: Height map combined. New height min: 0 max: 0"), 1);
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
    // Even with no textures and no effect, a frame of the default height, 600, must be drawn and
    // saved.
    EXPECT_EQ(run.ReadPng("out.png").height, 600);
}

TEST(HeightImage, ACrashingFileAndANamedPipeAreRefusedInTheLogAndTheProgramRunsOn)
{
    DemoRun run;
    // The file is copied under a short name because the log repeats the path as it was given, and
    // the expected messages below are built from that name.
    fs::copy_file(fs::path(DemoRun::SourceDir()) / "fuzz/corpus/image/crash-pic-null-conversion.pic",
                  fs::path(run.Folder()) / "c.pic");
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here ever does. A program that simply opened it would hang.
    ASSERT_EQ(::mkfifo((fs::path(run.Folder()) / "pipe.bmp").c_str(), 0600), 0);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"c.pic", "PIC file: the format is not supported"},
        {"pipe.bmp", "not a regular file"},
    };
    for (const auto& c : cases) {
        // The limit of 120 s, half the default, turns such a hang into a nonzero exit code and a
        // failed test. Each run replaces the log, so the count below covers the current case
        // alone.
        ASSERT_EQ(run.Tavrune(std::string("-seed:7 -quitafterframe:3 -heightimage:") + c.file, 120), 0)
            << c.file << ": " << run.ReadFile("stderr.txt");
        const std::vector<std::string> messages = run.LogMessages();
        EXPECT_EQ(Count(messages, std::string("*****ERROR***** Failed to load height map image: ") + c.file + ": " +
                                      c.reason),
                  1)
            << c.file;
        EXPECT_EQ(messages.back(), "INFO: Application terminated.") << c.file;
    }
}
