// Message-box text broken into lines short enough for the box to fit the screen.
#include "platform/system/MessageBoxText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// std::getline drops the line breaks, gives no lines for empty text and adds no empty line after a
// final break.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(MessageBoxText, TheReferenceDeviceWarningBreaksIntoLinesOfAtMostSixtyCharacters)
{
    const std::string warning =
        "Switching to the Direct3D reference rasterizer, a software device that draws every pixel on the "
        "processor. It is meant for checking pictures, not for speed: expect a low frame rate.";
    const std::vector<std::string> lines = Lines(WrapMessageBoxText(warning));
    // The warning is 181 characters long. Two lines of 60 and the space lost between them cover
    // only 121, so at least three are needed.
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), kMessageBoxColumns) << line;
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        // Putting one space back for each break must restore the warning exactly, which shows that
        // no word was cut, lost or moved.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, warning) << "only spaces became line breaks";
}

TEST(MessageBoxText, ShortTextBreaksLongWordsAndLineBreaksAreKept)
{
    struct Case {
        const char* text;
        std::size_t columns;
        const char* expected;
    };
    // With 9 columns "one two" stays together, but "three four" takes 10 and is broken. With 10
    // columns "second one" fits exactly. The 22-character path is longer than a line and still
    // stays whole on a line of its own. Breaks already in the text are kept, the last one
    // included.
    const Case cases[] = {
        {"short", 60, "short"},
        {"", 60, ""},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"see /a/very/long/path/name here", 10, "see\n/a/very/long/path/name\nhere"},
        {"first line\nsecond one here", 10, "first line\nsecond one\nhere"},
        {"ends with break\n", 60, "ends with break\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageBoxText(c.text, c.columns), c.expected) << c.text;
}
