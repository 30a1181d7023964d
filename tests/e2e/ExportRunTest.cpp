// -export from the command line, headless: a folder that cannot be made is an error line, and
// the demo runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "DemoRun.h"

TEST(ExportRun, AnExportFolderThatCannotBeMadeIsLoggedAndTheDemoRunsOn)
{
    DemoRun run;
    std::ofstream(run.Folder() + "/blocker") << "a file, not a folder";
    ASSERT_EQ(run.Tavrune("-seed:7 -export:blocker/below -exporttexture:16 -quitafterframe:3"), 0);
    const std::vector<std::string> messages = run.LogMessages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.rfind("*****ERROR***** Export failed: cannot create the folder blocker/below", 0) == 0;
    }));
    EXPECT_EQ(messages.back(), "INFO: Application terminated.");
}
