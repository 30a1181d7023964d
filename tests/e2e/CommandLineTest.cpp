// The real program's command line: asked for help it lists every option and quits without a
// window or a log; every malformed option is reported in one form and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "DemoRun.h"
#include "demo/DemoOptions.h"
#include "platform/framework/KitOptions.h"

namespace fs = std::filesystem;

namespace {

// The help text after its usage line, which names whichever program prints it.
std::string WithoutUsageLine(const std::string& help)
{
    // With no newline, find gives npos and npos + 1 wraps to 0, so the whole text comes back
    // instead of an exception.
    return help.substr(help.find('\n') + 1);
}

}  // namespace

TEST(CommandLine, HelpListsEveryOptionAndQuitsBeforeAWindowOrTheLog)
{
    // The expected text is built from the option table itself, so a new option needs no edit here.
    DemoOptions rows;
    const std::string expected = KitHelpText(DemoOptionTable(rows));
    // The arguments pass through /bin/sh, where a bare -? is a file name pattern; the inner quotes
    // keep it literal.
    for (const char* spelling : {"-help", "--help", "-h", "'-?'"}) {
        // Each spelling gets a new DemoRun, whose constructor empties the folder, so the checks
        // for absent files cannot see leftovers from the spelling before.
        DemoRun run;
        ASSERT_EQ(run.Tavrune(spelling), 0) << spelling;
        const std::string help = run.ReadFile("stdout.txt");
        EXPECT_EQ(help.rfind("Usage: tavrune ", 0), 0u) << help;
        EXPECT_EQ(WithoutUsageLine(help), WithoutUsageLine(expected)) << spelling;
        EXPECT_EQ(run.ReadFile("stderr.txt"), "") << spelling;
        EXPECT_FALSE(fs::exists(fs::path(run.Folder()) / "tavrune.log")) << spelling << ": no log";
        // Offscreen a window would have drawn 120 frames and left tavrune.png behind.
        EXPECT_FALSE(fs::exists(fs::path(run.Folder()) / "tavrune.png")) << spelling << ": no window";
    }
}

TEST(CommandLine, MalformedOptionsAreReportedInOneFormAndTheRunGoesOn)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:x -width:abc -dumpmaps: -bogus -adapter:9 -seed:3 -quitafterframe:2"), 0)
        << run.ReadFile("stderr.txt");
    std::vector<std::string> lines;
    std::istringstream errors(run.ReadFile("stderr.txt"));
    for (std::string line; std::getline(errors, line);)
        lines.push_back(line);
    // Comparing the whole list also proves that the valid options, such as the later -seed:3, add
    // nothing to stderr. The order is not that of the command line: -dumpmaps is reported before
    // -width, although it was given after it.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "tavrune: ignoring '-seed:x': expects a whole number from 0 to 4294967295",
                         "tavrune: ignoring '-dumpmaps:': expects a folder after ':'",
                         "tavrune: ignoring '-width:abc': expects a whole number from 1 to 16384",
                         "tavrune: ignoring '-bogus': unknown option",
                         "tavrune: ignoring '-adapter:9': there is only 1 adapter",
                     }));
    EXPECT_EQ(run.LogMessages().back(), "INFO: Application terminated.");
}

TEST(CommandLine, AHugeBackBufferIsCutToWhatTheDeviceAndMemoryHoldWithOneLogLine)
{
    DemoRun run;
    // 16384 is the largest width the option parser accepts, so the request gets past parsing and
    // the cut has to happen later.
    ASSERT_EQ(run.Tavrune("-seed:7 -quitafterframe:2 -width:16384 -height:16384 -screenshot:big.png"), 0)
        << run.ReadFile("stderr.txt");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                // The match stops at the colon, leaving the reason that follows it
                                // free to vary.
                                return m.rfind("INFO: Back buffer 16384x16384 reduced to 2896x2896: ", 0) == 0;
                            }),
              1);
    // The picture is measured too, because the log line alone would not show that the frame was
    // really drawn at the reduced size.
    const Image shot = run.ReadPng("big.png");
    EXPECT_EQ(shot.width, 2896);
    EXPECT_EQ(shot.height, 2896);
}

TEST(CommandLine, SigtermDuringALongBuildSkipsTheRestAndEndsCleanly)
{
    DemoRun run;
    // Sent once the patches are being cut, with most of a 2048 x 2048 build still ahead.
    const std::string script = DemoRun::BinaryDir() +
                               "/tavrune -seed:7 -mapsize:2048 & pid=$!\n"
                               "for i in $(seq 1 2400); do\n"
                               "  grep -q 'Terrain constructor Called' tavrune.log 2>/dev/null && break\n"
                               "  sleep 0.05\n"
                               "done\n"
                               "kill -TERM $pid\n"
                               "wait $pid\n"
                               "echo $? > exit.txt\n";
    // The script ends with echo, so this 0 says nothing about the program; its own status is in
    // exit.txt, and would be 143 (128 + 15) had SIGTERM simply killed it. The polling sleeps for
    // at most 2400 x 0.05 = 120 s, inside Shell's default limit of 240 s.
    ASSERT_EQ(run.Shell(script), 0) << run.ReadFile("stderr.txt");
    EXPECT_EQ(run.ReadFile("exit.txt"), "0\n");
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "INFO: Quit requested: the rest of the terrain build is skipped"),
              1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
}
