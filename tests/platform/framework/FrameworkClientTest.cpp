// End to end under a real X server: the client program gets a hot key, a click on its check
// box, a window resize, a change in the settings dialog and Escape from xdotool, and writes
// down what reached it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the client program as a separate process and judges it by its exit status, the lines it
// recorded and the picture files it left. This helper loads a record into memory, and the search
// below finds lines in it by exact text. The offscreen test repeats the run with different options
// in a fresh folder each time; the X test runs one scripted session and checks that its events
// were recorded in order. A file that cannot be opened gives an empty list, so the checks that
// follow fail on missing lines.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// Index of the first line equal to wanted at or after from; -1 if none.
long Find(const std::vector<std::string>& lines, const std::string& wanted, long from = 0)
{
    // A start of -1, left by a search that found nothing, counts as 0, so one missing line does
    // not make the later searches fail with it.
    for (long i = from < 0 ? 0 : from; i < static_cast<long>(lines.size()); ++i)
        if (lines[i] == wanted)
            return i;
    return -1;
}

bool IsPng(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    // A missing file or one shorter than 8 bytes leaves the stream failed, so the comparison is
    // reached only with a full signature.
    return file && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

// One offscreen run: its extra options, the exact line that must be recorded, and the pictures
// that must and must not exist. A null picture means that none is expected.
struct OffscreenCase {
    const char* options;
    const char* expectedEnd;
    const char* picture;
    const char* absentPicture;
};

TEST(FrameworkClientOffscreen, WithoutADisplayRunsOffscreenAndEndsByItself)
{
    const char* binaryDir = std::getenv("TAVRUNE_BINARY_DIR");
    if (!binaryDir)
        GTEST_SKIP() << "run through CTest, which names the build folder";
    const std::string client = std::string(binaryDir) + "/tests/framework_client";
    // With no options the run ends after 120 frames and leaves tavrune.png; a named screenshot
    // replaces that file, and ending at frame 7 leaves no tavrune.png.
    const OffscreenCase cases[] = {
        {"", "mainloop returned after 120 frames", "tavrune.png", "other.png"},
        {"-screenshot:other.png", "mainloop returned after 120 frames", "other.png", "tavrune.png"},
        {"-quitafterframe:7", "mainloop returned after 7 frames", nullptr, "tavrune.png"},
    };
    for (const OffscreenCase& c : cases) {
        // mkdtemp writes the final name over the X characters, so this must be a writable array,
        // and it is set up again for each case.
        char folder[] = "/tmp/tavrune-offscreen-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string dir = folder;
        // Both display variables and any forced video driver are removed, so the client has to
        // fall back to offscreen by itself. The change of folder makes its relative file names
        // land in the temporary folder.
        const std::string command = "cd " + dir + " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + client +
                                    " -record:record.txt " + c.options + " > out.txt 2>&1";
        // A failure here does not end the test, so the folder is still removed and the other cases
        // still run.
        EXPECT_EQ(std::system(command.c_str()), 0) << c.options;
        const std::vector<std::string> lines = Lines(dir + "/record.txt");
        EXPECT_GE(Find(lines, c.expectedEnd), 0) << c.options;
        EXPECT_GE(Find(lines, "destroyed"), 0) << c.options;
        if (c.picture) {
            EXPECT_TRUE(IsPng(dir + "/" + c.picture)) << c.options;
        }
        EXPECT_FALSE(std::ifstream(dir + "/" + c.absentPicture).good()) << c.options;
        EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
    }
}

TEST(FrameworkClientE2E, KeysClicksResizeAndEscapeUnderX)
{
    const char* binaryDir = std::getenv("TAVRUNE_BINARY_DIR");
    const char* sourceDir = std::getenv("TAVRUNE_SOURCE_DIR");
    if (!binaryDir || !sourceDir)
        GTEST_SKIP() << "run through CTest, which names the build and source folders";
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run and xdotool are needed";

    const std::string client = std::string(binaryDir) + "/tests/framework_client";
    const std::string script = std::string(sourceDir) + "/tests/support/framework_client_session.sh";
    const std::string record = std::string(binaryDir) + "/framework_client_record.txt";
    // A record left by an earlier run could satisfy the searches even if this session wrote
    // nothing.
    std::remove(record.c_str());
    // -noreset: a server that starts over when its last client leaves refuses connections meanwhile.
    const std::string command = "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1024x768x24 -noreset' " + script + " " +
                                client + " " + record + " > " + record + ".out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << record << ".out";

    const std::vector<std::string> lines = Lines(record);
    std::ostringstream all;
    for (const std::string& line : lines)
        all << line << "\n";
    // Adds the whole record to every failure message below, as an index of -1 alone does not show
    // what happened.
    SCOPED_TRACE(all.str());

    const long created = Find(lines, "created");
    // Each search begins at the previous hit, so the same text earlier in the record does not
    // count; "gui 257 2" for example must come after the resize.
    const long firstReset = Find(lines, "reset 640x480 (640x480), vsync on", created);
    const long hotKey = Find(lines, "key 114 down", firstReset);
    const long button = Find(lines, "gui 257 1", hotKey);
    const long checkBox = Find(lines, "gui 1025 4", button);
    const long resized = Find(lines, "reset 700x500 (700x500), vsync on", checkBox);
    const long dialog = Find(lines, "gui 257 2", resized);
    const long applied = Find(lines, "reset 700x500 (700x500), vsync off", dialog);
    const long escape = Find(lines, "key 27 down", applied);
    const long close = Find(lines, "close", escape);
    long loopEnd = -1;
    // Matched by its beginning only, because the number of frames depends on how long the session
    // took.
    for (long i = close < 0 ? 0 : close; i < static_cast<long>(lines.size()) && loopEnd < 0; ++i)
        if (lines[i].rfind("mainloop returned", 0) == 0)
            loopEnd = i;
    const long lost = Find(lines, "lost", loopEnd);
    const long destroyed = Find(lines, "destroyed", lost);
    const long exitLine = Find(lines, "exit 0", destroyed);
    for (long index : {created, firstReset, hotKey, button, checkBox, resized, dialog, applied, escape, close, loopEnd,
                       lost, destroyed, exitLine})
        EXPECT_GE(index, 0);
    // The resize and the dialog's change came as lost then reset, with no new device.
    for (long reset : {resized, applied}) {
        // Keeps the look at the line before from running off the front when the reset was not
        // found or is the first line.
        if (reset > 0) {
            EXPECT_EQ(lines[reset - 1], "lost");
        }
    }
}

}  // namespace
