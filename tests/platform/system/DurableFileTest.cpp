// Files written whole or not at all: a disk that refuses bytes part-way is reported, the cut file
// is removed, and a replaced file keeps its old bytes until the new ones are all on the disk.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/DurableFile.h"

namespace fs = std::filesystem;

namespace {

// Keeps a fresh folder for each test and runs writes under a file-size limit, so a shortage of
// room can be produced on any disk.
class DurableFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tavrune-durable-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs `write` in a child whose files may not grow past `limit` bytes, as a disk with that
    // much room left; the child's exit status is whether `write` said it succeeded.
    bool WriteWithRoomFor(rlim_t limit, bool (*write)(const std::string&, const void*, std::size_t, std::string&),
                          const std::string& path, const std::string& bytes)
    {
        // The limit is set in a child because it belongs to the whole process. Lowering the hard
        // limit as well could not be undone without privileges, and the test runner's own files
        // would stay capped.
        const pid_t child = ::fork();
        if (child == 0) {
            // The default action of SIGXFSZ ends the process. With the signal ignored, a write
            // past the limit fails with EFBIG instead, whose text is "File too large".
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit room{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &room);
            std::string error;
            // The exit status carries the answer to the parent: 0 for success, 1 for a failure
            // that names the size limit, 2 for a failure with another reason. Leaving through
            // _exit skips the exit handlers inherited from the test runner.
            const bool ok = write(path, bytes.data(), bytes.size(), error);
            ::_exit(ok ? 0 : error.find("File too large") != std::string::npos ? 1 : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal has no exit status, so this must hold before the checks below
        // mean anything.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "the failure did not give the system's reason";
        return WEXITSTATUS(status) == 0;
    }

    fs::path folder;
};

}  // namespace

TEST_F(DurableFile, AFullDeviceIsReportedWithTheSystemsReason)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails with ENOSPC, so the message looked for below can only come
    // from the system's error.
    const std::string bytes(4096, 'x');
    std::string error;
    EXPECT_FALSE(WriteDurableFile("/dev/full", bytes.data(), bytes.size(), error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

TEST_F(DurableFile, AFileCutShortByTheDiskIsRemovedAndNotClaimed)
{
    const fs::path path = folder / "big.bin";
    const std::string bytes(20000, 'b');
    // Only 8192 of the 20000 bytes fit, so the failure comes after part of the file could already
    // be on the disk.
    EXPECT_FALSE(WriteWithRoomFor(8192, WriteDurableFile, path.string(), bytes));
    EXPECT_FALSE(fs::exists(path));
    // The same path with room for 65536 bytes shows that the failed attempt left nothing in the
    // way of a later one.
    EXPECT_TRUE(WriteWithRoomFor(65536, WriteDurableFile, path.string(), bytes));
    EXPECT_EQ(Read(path), bytes);
}

TEST_F(DurableFile, AReplacedFileKeepsItsOldBytesUntilTheNewOnesAreWhole)
{
    const fs::path path = folder / "map.png";
    // The old 1000 bytes fit under the 8192 limit and the new 20000 do not, so writing straight
    // over the file would lose the old content before the failure showed.
    const std::string old(1000, 'o'), bigger(20000, 'n');
    std::ofstream(path, std::ios::binary) << old;
    EXPECT_FALSE(WriteWithRoomFor(8192, ReplaceFileDurably, path.string(), bigger));
    EXPECT_EQ(Read(path), old);
    // One entry is map.png itself; a partial file left beside it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a partial file was left";
    std::string error;
    ASSERT_TRUE(ReplaceFileDurably(path.string(), bigger.data(), bigger.size(), error)) << error;
    EXPECT_EQ(Read(path), bigger);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(DurableFile, AFileThatCannotBeCreatedSaysWhy)
{
    const std::string bytes = "x";
    std::string error;
    // Neither "no" nor "such" exists. The call must fail without creating them, which the empty
    // folder confirms.
    EXPECT_FALSE(ReplaceFileDurably((folder / "no" / "such" / "file").string(), bytes.data(), bytes.size(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(folder));
}
