// Inputs are read whole without ever waiting: a named pipe, a device or a folder is refused at
// once with "not a regular file", which a hang in open() or an endless read would never give.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/InputFile.h"

namespace fs = std::filesystem;

TEST(InputFile, OnlyRegularFilesAreReadAndEveryRefusalSaysWhy)
{
    const fs::path folder = fs::temp_directory_path() / ("tavrune-input-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path pipe = folder / "pipe.bmp", regular = folder / "hm.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::ofstream(regular, std::ios::binary) << std::string(300, 'r');
    const struct {
        const char* name;
        std::string path;
        std::size_t maxBytes;
        std::string reason;  // empty when it must be read
    } cases[] = {
        {"regular file", regular.string(), 1000, ""},
        {"named pipe without a writer", pipe.string(), 1000, "not a regular file"},
        {"endless device", "/dev/zero", 1000, "not a regular file"},
        {"folder", folder.string(), 1000, "not a regular file"},
        {"missing file", (folder / "missing.bmp").string(), 1000, "cannot open the file (No such file or directory)"},
        {"file past the limit", regular.string(), 299, "the file is too large"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        std::string reason;
        const bool read = ReadRegularFile(c.path, c.maxBytes, bytes, reason);
        EXPECT_EQ(read, c.reason.empty()) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        if (read) {
            EXPECT_EQ(bytes, std::vector<unsigned char>(300, 'r')) << c.name;
        }
    }
    fs::remove_all(folder);
}
