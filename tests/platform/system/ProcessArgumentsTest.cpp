// Reading the process's arguments from a file in /proc/self/cmdline's format.
#include "platform/system/ProcessArguments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace std::string_literals;

// Returns the path of a new file holding the content, or an empty string if none could be made.
// The caller removes the file.
std::string WriteTemporary(const std::string& content)
{
    // mkstemp writes the unique name over the X characters, so the path must be a writable array.
    char path[] = "/tmp/tavrune-cmdline-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(ProcessArguments, SplitsAtNulAndDropsTheProgramName)
{
    // The content is a std::string built with the s suffix because it holds NUL characters; a
    // plain C string would end at the first one.
    struct Case {
        std::string content;
        std::vector<std::string> expected;
    };
    // Two NULs in a row enclose an empty argument, which is kept so that later ones do not shift.
    // A last entry without a closing NUL, such as "last", still counts.
    const Case cases[] = {
        {"./tavrune\0-width:800\0-seed:7\0"s, {"-width:800", "-seed:7"}},
        {"./tavrune\0"s, {}},
        {"prog\0with space\0\0last"s, {"with space", "", "last"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::string path = WriteTemporary(c.content);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(ReadProcessArguments(path.c_str()), c.expected);
        std::remove(path.c_str());
    }
}

TEST(ProcessArguments, ProgramNameIsTheFirstEntryWithoutItsFolder)
{
    // Only what follows the last slash is kept, so "/work/build/tavrune" gives "tavrune"; a name
    // without a folder passes unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"/work/build/tavrune\0-width:800\0"s, "tavrune"},
        {"tavrune\0"s, "tavrune"},
        {"", ""},
    };
    for (const auto& [content, expected] : cases) {
        const std::string path = WriteTemporary(content);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(ReadProgramName(path.c_str()), expected);
        std::remove(path.c_str());
    }
    // A file that cannot be opened gives the same empty name as an empty file.
    EXPECT_EQ(ReadProgramName("/nonexistent/cmdline"), "");
}

TEST(ProcessArguments, MissingFileGivesNoArguments)
{
    EXPECT_TRUE(ReadProcessArguments("/nonexistent/cmdline").empty());
    EXPECT_TRUE(ReadProcessArguments(nullptr).empty());
}

TEST(ProcessArguments, OwnCommandLineIsReadable)
{
    // The test runner itself was started with a program name; whatever follows is ours.
    const std::vector<std::string> own = ReadProcessArguments();
    // NUL is the separator, so one inside an argument would mean the split had missed it. The list
    // itself may be empty.
    for (const std::string& argument : own)
        EXPECT_EQ(argument.find('\0'), std::string::npos);
}

}  // namespace
