// The real program's command line: asked for help it lists every option and quits without a
// window or a log; every malformed option is reported in one form and the run goes on.
#include <gtest/gtest.h>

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
    return help.substr(help.find('\n') + 1);
}

}  // namespace

TEST(CommandLine, HelpListsEveryOptionAndQuitsBeforeAWindowOrTheLog)
{
    DemoOptions rows;
    const std::string expected = KitHelpText(DemoOptionTable(rows));
    for (const char* spelling : {"-help", "--help", "-h", "'-?'"}) {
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
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "tavrune: ignoring '-seed:x': expects a whole number from 0 to 4294967295",
                         "tavrune: ignoring '-dumpmaps:': expects a folder after ':'",
                         "tavrune: ignoring '-width:abc': expects a whole number from 1 to 16384",
                         "tavrune: ignoring '-bogus': unknown option",
                         "tavrune: ignoring '-adapter:9': there is only 1 adapter",
                     }));
    EXPECT_EQ(run.LogMessages().back(), "INFO: Application terminated.");
}
