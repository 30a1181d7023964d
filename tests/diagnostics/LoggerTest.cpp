/*
 * Checks the text the logger produces, from the log file's name to the layout of a whole line. The
 * tests for names, source stems and messages call the logging functions directly and compare the
 * returned text. The line tests go through the LOG macros instead, with a CapturedLog alive around
 * them so the output lands in a string stream.
 */
#include "diagnostics/Logger.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Captures the lines the statements write for the lifetime of the object.
class CapturedLog {
public:
    CapturedLog() : previous(logging::RedirectForTesting(&lines)) {}
    // The destructor body runs before the members are destroyed, so the logger lets go of the
    // stream while it still exists.
    ~CapturedLog() { logging::RedirectForTesting(previous); }
    std::string Text() const { return lines.str(); }

private:
    // Must stay declared before previous: members are built in this order, and the initializer of
    // previous hands out this stream's address.
    std::ostringstream lines;
    std::ostream* previous;
};

}  // namespace

TEST(LogFileName, FollowsTheNameRule)
{
    // Empty and one-character names fall back to the default file. A space becomes an underscore,
    // while the tab and the 0x01 character are dropped.
    const struct {
        const char* logName;
        const char* fileName;
    } cases[] = {
        {"", "_logger.log"},
        {"t", "_logger.log"},
        {"tavrune", "tavrune.log"},
        {"my app", "my_app.log"},
        {"my\tapp", "myapp.log"},
        {"a\x01z", "az.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logging::BuildLogFileName(c.logName), c.fileName) << "log name '" << c.logName << "'";
}

TEST(LogSourceStem, IsTheFileNameWithoutFolderOrExtension)
{
    EXPECT_EQ(logging::SourceStem("/work/src/heightfield/HeightMap.cpp"), "HeightMap");
    EXPECT_EQ(logging::SourceStem("..\\src\\app\\App.cpp"), "App");
    EXPECT_EQ(logging::SourceStem("Tavrune"), "Tavrune");
}

TEST(LogLine, HasSourceLineLevelAndMessage)
{
    CapturedLog log;
    // The expected number is that of the next line, so nothing may be inserted between this line
    // and the LOG_INFO.
    const int line = __LINE__ + 1;
    LOG_INFO("Initializing DXUT...");
    EXPECT_EQ(log.Text(), ".\\LoggerTest [" + std::to_string(line) + "] : INFO: Initializing DXUT...\n");
}

TEST(LogLine, LevelWords)
{
    CapturedLog log;
    LOG_INFO("a");
    LOG_DEBUG("b");
    LOG_ERROR("c");
    LOG_PLAIN("d");
    std::istringstream lines(log.Text());
    std::string line;
    std::vector<std::string> messages;
    while (std::getline(lines, line))
        messages.push_back(line.substr(line.find("] : ") + 4));
    EXPECT_EQ(messages, (std::vector<std::string>{"INFO: a", "DEBUG: b", "*****ERROR***** c", "d"}));
}

TEST(LogMessage, ConcatenatesTextsAndNumbersInOrder)
{
    const char* nullText = nullptr;
    const struct {
        // Each case owns its message, moved out of the temporary that the << chain built. The
        // float cases show six significant digits: 15.0588235 becomes 15.0588, and 59.999996
        // rounds to 60.
        logging::LogMessage message;
        const char* expected;
    } cases[] = {
        {std::move(logging::LogMessage() << "Size: " << 257 << "," << 129), "Size: 257,129"},
        {std::move(logging::LogMessage() << "before " << nullText << " after"), "before null after"},
        {std::move(logging::LogMessage() << 0.5f), "0.5"},
        {std::move(logging::LogMessage() << 100.0f), "100"},
        {std::move(logging::LogMessage() << 15.0588235f), "15.0588"},
        {std::move(logging::LogMessage() << 1000.0f << " " << -3 << " " << 4000000000u), "1000 -3 4000000000"},
        {std::move(logging::LogMessage() << "Fps: " << 59.999996f << " x" << 1.0e7f), "Fps: 60 x1e+07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message.Text(), c.expected);
}

TEST(LogMessage, NullTextBeforeAnyNumber)
{
    // A typed pointer selects the text overload, and here the null is the first thing appended.
    const char* nullText = nullptr;
    logging::LogMessage message;
    message << nullText;
    EXPECT_EQ(message.Text(), "null");
}
