// Two processes logging into one file at the same time: every line arrives whole, none lands
// on top of another, and the file holds no gap of NUL bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "support/LogWriterLines.h"

namespace {

constexpr int kLinesEach = 5000;

pid_t StartWriter(const std::filesystem::path& folder, const char* name, const char* partner)
{
    const std::string program = std::string(TAVRUNE_BINARY_DIR) + "/tests/log_writer";
    const std::string count = std::to_string(kLinesEach);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) == 0)
            execl(program.c_str(), program.c_str(), name, partner, count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int ExitCode(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(LogSharing, TwoProcessesWritingAtOnceKeepEveryLineWhole)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "log-sharing";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    const pid_t first = StartWriter(folder, "first", "second");
    const pid_t second = StartWriter(folder, "second", "first");
    ASSERT_EQ(ExitCode(first), 0);
    ASSERT_EQ(ExitCode(second), 0);

    std::ifstream file(folder / "tavrune.log", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find('\0'), std::string::npos) << "NUL bytes at offset " << content.find('\0');

    // Both opened (and emptied) the file before either wrote a numbered line, so every
    // numbered line of both must be there, in each writer's order.
    std::map<std::string, int> next{{"first", 0}, {"second", 0}};
    std::istringstream lines(content);
    int torn = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find("] : INFO: ");
        const std::string message = start == std::string::npos ? "" : line.substr(start + 10);
        const bool wellFormed = line.rfind(".\\LogWriter [", 0) == 0 && start != std::string::npos;
        const std::string name = message.substr(0, message.find(' '));
        if (wellFormed && message.rfind("opened by ", 0) == 0)
            continue;
        if (wellFormed && next.count(name) && message == LogWriterMessage(name, next[name])) {
            ++next[name];
            continue;
        }
        if (++torn <= 3)
            ADD_FAILURE() << "torn or misplaced line: " << line.substr(0, 120);
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(next["first"], kLinesEach);
    EXPECT_EQ(next["second"], kLinesEach);
}
