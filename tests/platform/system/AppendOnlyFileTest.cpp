// The shared log file: a run empties it only when no other running process holds it, in either
// order of start, and anything but a regular file is left unused without waiting on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/system/AppendOnlyFile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a log path in a folder of its own. The folder name joins the process id and the
// test name, so tests run side by side in separate processes never share a log.
class AppendOnlyFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tavrune-append-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have died before TearDown, so leftovers are
        // cleared before the folder is made.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "tavrune.log").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Content()
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path folder;
    std::string path;
};

}  // namespace

TEST_F(AppendOnlyFileTest, ASecondRunAddsToTheLogOfARunStillGoing)
{
    // These bytes must be gone at the end: the child opens the log while nobody else holds it, so
    // it empties the file.
    std::ofstream(path) << "last week's run\n";
    // Two pipes fix the order of the two processes. The child reports that its first line is
    // written, then blocks until the parent has added its own; without them the four lines could
    // land in any order.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        AppendOnlyFile log(path);
        log.Append("first starts\n");
        char byte = 'r';
        (void)!::write(fromChild[1], &byte, 1);
        (void)!::read(toChild[0], &byte, 1);
        log.Append("first ends\n");
        ::_exit(log.KeptEarlierLines() ? 1 : 0);
    }
    char byte = 0;
    // Returns only once the child has the log open, so the second run surely starts while the
    // first is going.
    ASSERT_EQ(::read(fromChild[0], &byte, 1), 1);
    {
        AppendOnlyFile second(path);
        EXPECT_TRUE(second.KeptEarlierLines());
        second.Append("second starts\n");
        (void)!::write(toChild[1], &byte, 1);
        int status = 0;
        // Waiting for the child also puts "first ends" in the file before "second ends" is added.
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run kept last week's lines";
        second.Append("second ends\n");
    }
    EXPECT_EQ(Content(), "first starts\nsecond starts\nfirst ends\nsecond ends\n");
}

TEST_F(AppendOnlyFileTest, ARunAfterAnotherHasEndedStartsAnEmptyLog)
{
    {
        // The inner scope ends the first log's life before the second opens the same path.
        AppendOnlyFile first(path);
        first.Append("first\n");
    }
    AppendOnlyFile second(path);
    EXPECT_FALSE(second.KeptEarlierLines());
    second.Append("second\n");
    EXPECT_EQ(Content(), "second\n");
}

TEST_F(AppendOnlyFileTest, ANamedPipeIsALogThatCannotBeUsed)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    {
        // Without a reader, opening for writing would wait for one forever.
        AppendOnlyFile log(path);
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.Problem(), "not a regular file");
        log.Append("nowhere\n");
    }
    // With one, every line would go to whoever reads, never to a file.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    // A non-blocking open for reading succeeds at once even without a writer. From here on an open
    // for writing would succeed too, so only the file's type can be the ground for refusing it.
    ASSERT_GE(reader, 0);
    {
        AppendOnlyFile log(path);
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.Problem(), "not a regular file");
        log.Append("nowhere\n");
    }
    char buffer[16];
    // Zero means no writer has the pipe open and -1 means nothing could be read. A positive count
    // would mean the line given to Append had reached the pipe.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
}
