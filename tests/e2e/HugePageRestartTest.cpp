// The program starts itself again with glibc's huge-page tunable where the kernel hands out huge
// pages on request, keeping whatever tunables the user gave.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DemoRun.h"

TEST(HugePageRestart, TheRunningProgramHasTheTunableBesideTheUsersOwn)
{
    std::ifstream kernel("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(kernel, mode);
    if (mode.find("[madvise]") == std::string::npos)
        GTEST_SKIP() << "the kernel hands out huge pages to every process or to none: " << mode;

    DemoRun run;
    // The environment the running process image was started with. glibc cuts the tunables
    // apart in place as it reads them, so the separators are put back before looking.
    const std::string command = "GLIBC_TUNABLES=glibc.malloc.arena_max=4 " + DemoRun::BinaryDir() +
                                "/tavrune -seed:7 -quitaftertime:4 & pid=$!; sleep 2; "
                                "tr '\\0' ':' < /proc/$pid/environ > environment.txt; wait $pid";
    ASSERT_EQ(run.Shell(command), 0) << run.ReadFile("stderr.txt");
    EXPECT_NE(run.ReadFile("environment.txt").find("GLIBC_TUNABLES=glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1:"),
              std::string::npos);
}
