// The lab's text in real frames, started with a long command line: the command line wraps on as
// many lines as it needs inside its own box, drawn nowhere else; the status line lists every
// refused option and says once what the camera made of a view it could not take.
#include <algorithm>
#include <string>
#include <vector>

#include "DemoFrames.h"
#include "camera/Camera.h"
#include "platform/system/WideText.h"

namespace {

// The lab panel's own colour: opaque, so any other pixel on it is something drawn.
constexpr Rgb kLabPanel{0x10, 0x14, 0x1A};

// Starts the demo with options that are partly refused, so that one command line feeds both the
// wrapped text box and the status line. The helpers take the boxes' text apart and compare their
// rectangles.
class LabText : public DemoFrameTest {
protected:
    std::vector<std::string> ExtraArguments() const override
    {
        // The second -octaves and -scale are refused, and the tests expect the earlier 9 and 3.3
        // to stand. The eye at height 20 looks at a point at height 35, a rise of 15 over about 57
        // on the level, which is the upward view the camera does not take.
        return {"-octaves:9",       "-persistence:0.45", "-scale:3.3",          "-maxheight:55",   "-patches:16",
                "-sun:300,20",      "-clearance:0",       "-groundcache:0",     "-lod:1",          "-octaves:99",
                "-scale:huge",      "-mapsize:7",         "-eye:-40,20,-40",    "-lookat:0,35,0"};
    }

    // The key goes through the window's messages as a real key press would. In the second message
    // the two top bits mark a key that was down and is now released, and the low bit is a repeat
    // count of one.
    static void PressF4()
    {
        SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_F4, 1);
        SendMessage(DXUTGetHWND(), WM_KEYUP, VK_F4, 0xC0000001);
    }

    // Splits at line breaks and keeps empty lines, so the number of lines times 16 can be compared
    // with the box's height. For "a\nb" the starts are 0 and 2, and the next start, 4, is past the
    // size 3 and ends the loop. An empty text gives one empty line.
    static std::vector<std::string> Lines(const CDXUTStatic& box)
    {
        const std::string text = WideToUtf8(box.GetText());
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // The comparisons are strict, so boxes that only share an edge do not meet: one ending at 100
    // and one starting at 100 are apart.
    static bool Meet(const RECT& a, const RECT& b)
    {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    static int Count(const std::string& text, const std::string& wanted)
    {
        int count = 0;
        for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
            ++count;
        return count;
    }
};

}  // namespace

TEST_F(LabText, TheCommandLineWrapsInsideItsBoxOnAsManyLinesAsItNeeds)
{
    PressF4();
    const Frame frame(device);
    const CDXUTStatic* commandLine = demo->lab.CommandLineBox();
    const CDXUTStatic* status = demo->lab.StatusBox();
    ASSERT_NE(commandLine, nullptr);
    ASSERT_NE(status, nullptr);

    const std::vector<std::string> lines = Lines(*commandLine);
    EXPECT_GT(lines.size(), 3u) << "this command line is longer than the three lines the box had";
    std::string joined;
    for (const std::string& line : lines) {
        // Wrapping takes the space at each break away; putting one back between lines restores the
        // command line for the checks below.
        joined += (joined.empty() ? "" : " ") + line;
        EXPECT_LE(demo->lab.Dialog().GetTextWidth(Utf8ToWide(line.c_str()).c_str()), commandLine->GetWidth()) << line;
    }
    // A search backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(joined.rfind("-seed:7 -octaves:9 -persistence:0.45 -scale:3.3 -maxheight:55 -patches:16 -sun:300,20 -eye:",
                           0),
              0u)
        << joined;
    const std::string end = " -clearance:0 -lod:1 -groundcache:0";
    // Without this check a shorter text would make the unsigned subtraction below wrap around, and
    // substr would throw.
    ASSERT_GT(joined.size(), end.size());
    EXPECT_EQ(joined.substr(joined.size() - end.size()), end) << "nothing is cut off: " << joined;
    EXPECT_EQ(commandLine->GetHeight(), 16 * static_cast<int>(lines.size()));

    const RECT box = commandLine->GetScreenRect();
    const CDXUTControl* neighbours[] = {demo->lab.LevelOfDetailCheckBox(), demo->lab.GroundCacheCheckBox(),
                                        demo->lab.ExportButton(), status};
    for (const CDXUTControl* neighbour : neighbours) {
        ASSERT_NE(neighbour, nullptr);
        EXPECT_FALSE(Meet(box, neighbour->GetScreenRect())) << "control " << neighbour->GetID();
    }
    RECT panel{};
    ASSERT_TRUE(demo->lab.Dialog().GetPanelRect(800, panel));
    EXPECT_GE(box.left, panel.left);
    EXPECT_LE(box.right, panel.right);
    EXPECT_LE(status->GetScreenRect().bottom, panel.bottom) << "the panel grows with its text";

    // Between the box and the check boxes beside it the panel shows through untouched.
    const RECT beside{box.right + 1, box.top, demo->lab.LevelOfDetailCheckBox()->GetScreenRect().left, box.bottom};
    const int area = (beside.right - beside.left) * (beside.bottom - beside.top);
    // An empty strip would match with 0 of 0 pixels and prove nothing.
    ASSERT_GT(area, 0);
    EXPECT_EQ(frame.Matching(beside, kLabPanel), area) << "no text past the command line's box";
}

TEST_F(LabText, TheStatusLineListsEveryRefusedOptionAndThePitchTakenOnce)
{
    PressF4();
    // Several frames are drawn so that a message repeated in each frame would be counted more than
    // once below.
    for (int k = 0; k < 5; ++k)
        const Frame frame(device);
    const std::string status = demo->lab.Status();
    for (const char* refused : {"-octaves:99", "-scale:huge", "-mapsize:7"})
        EXPECT_NE(status.find(refused), std::string::npos) << refused << " in: " << status;
    EXPECT_EQ(Count(status, "-eye/-lookat"), 1) << status;
    EXPECT_NE(status.find("takes -eye:-40,20,-40 -lookat:"), std::string::npos) << status;
    EXPECT_EQ(Count(log.str(), "-eye/-lookat"), 1) << "logged once";
    EXPECT_FLOAT_EQ(demo->camera.Pitch(), Camera::kMinPitch) << "the view looked up; the camera looks down its least";

    const std::vector<std::string> lines = Lines(*demo->lab.StatusBox());
    EXPECT_GE(lines.size(), 4u);
    EXPECT_EQ(demo->lab.StatusBox()->GetHeight(), 16 * static_cast<int>(lines.size()));
}
