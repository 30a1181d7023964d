// The lab panel without a device: each press is one request, answered once; the ground-clearance
// box switches its setting and asks for nothing else; a sun moved on a slider is taken as the
// sliders show it, so the command line rebuilds it; the command line and the status wrap on as
// many lines as they need, each in its own box.
#include "lab/TerrainLab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/LabOptions.h"
#include "platform/system/Win32Messages.h"
#include "platform/system/WideText.h"

namespace {

TEST(TerrainLab, TheExportButtonAsksForOneExport)
{
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
    ASSERT_NE(lab.ExportButton(), nullptr);
    EXPECT_FALSE(lab.ConsumeExportRequest()) << "nothing is asked before a press";
    lab.ExportButton()->OnHotkey();
    EXPECT_TRUE(lab.ConsumeExportRequest());
    EXPECT_FALSE(lab.ConsumeExportRequest()) << "one press, one export";
    EXPECT_FALSE(lab.ConsumeRebuildRequest()) << "exporting rebuilds nothing";
}

TEST(TerrainLab, TheGroundClearanceBoxSwitchesTheSetting)
{
    struct Case {
        const char* name;
        bool startsOn;
    };
    for (const Case c : {Case{"on by default", true}, Case{"off from the command line", false}}) {
        SCOPED_TRACE(c.name);
        CDXUTDialogResourceManager manager;
        TerrainLab lab;
        LabSettings start;
        start.groundClearance = c.startsOn;
        lab.Init(&manager, start, SunAngles{225.0, 35.0});
        CDXUTCheckBox* box = lab.GroundClearanceBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetChecked(), c.startsOn) << "the box shows the setting it starts with";
        box->OnHotkey();
        EXPECT_EQ(lab.Settings().groundClearance, !c.startsOn);
        box->OnHotkey();
        EXPECT_EQ(lab.Settings().groundClearance, c.startsOn);
        EXPECT_FALSE(lab.ConsumeRebuildRequest()) << "the terrain stays as it is";
    }
}

// Turns the wheel one notch over a slider, as a hand on the panel would.
void WheelOver(TerrainLab& lab, const CDXUTSlider& slider)
{
    const RECT at = slider.GetScreenRect();
    lab.Dialog().MsgProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                         MAKELPARAM((at.left + at.right) / 2, (at.top + at.bottom) / 2));
}

std::vector<std::string> Arguments(const std::string& line)
{
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t space = std::min(line.find(' ', start), line.size());
        arguments.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return arguments;
}

TEST(TerrainLab, ASunMovedOnASliderIsTakenAsShownAndItsCommandLineRebuildsIt)
{
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    // The host's light: an elevation the slider shows as 35.3.
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.26438968});
    lab.Dialog().SetVisible(true);
    ASSERT_NE(lab.SunAzimuthSlider(), nullptr);
    WheelOver(lab, *lab.SunAzimuthSlider());
    ASSERT_TRUE(lab.ConsumeSunMove());
    ASSERT_TRUE(lab.Settings().sun);
    EXPECT_EQ(lab.Settings().sun->azimuth, 226.0);
    EXPECT_EQ(lab.Settings().sun->elevation, 35.3);

    const std::string line = LabCommandLine(lab.Settings(), 5u);
    EXPECT_EQ(line, "-seed:5 -sun:226,35.3");
    LabSettings read;
    ASSERT_TRUE(ApplyOptions(Arguments(line), LabOptionTable(read), [](const std::string&) { return false; }).empty());
    ASSERT_TRUE(read.sun);
    EXPECT_EQ(read.sun->azimuth, lab.Settings().sun->azimuth);
    EXPECT_EQ(read.sun->elevation, lab.Settings().sun->elevation) << "the same light, to the last bit";
}

TEST(TerrainLab, TheCommandLineAndTheStatusWrapInTheirOwnBoxes)
{
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
    const CDXUTStatic* commandLine = lab.CommandLineBox();
    const CDXUTStatic* status = lab.StatusBox();
    ASSERT_NE(commandLine, nullptr);
    ASSERT_NE(status, nullptr);
    const RECT checkBox = lab.LevelOfDetailCheckBox()->GetScreenRect();
    const RECT lastCheckBox = lab.GroundCacheCheckBox()->GetScreenRect();

    struct Case {
        const char* name;
        std::string commandLine;
        std::string status;
        bool manyLines;  // more than the three lines the command line's box once had
        int statusLines;
    };
    const std::string longPath = "-heightimage:" + std::string(120, 'x') + ".png";
    const Case cases[] = {
        {"none", "", "", false, 1},
        {"short", "-seed:5", "Command line copied to the clipboard", false, 1},
        {"long", "-seed:5 -octaves:9 -persistence:0.45 -scale:3.3 -maxheight:55 -mapsize:512 -patches:16 "
                 "-sun:300,20 -eye:-19.3,19.7,-19.3 -lookat:100,0,0.5 -clearance:0 -groundcache:0",
         "one problem\nanother problem that goes on and on for longer than the whole panel is wide, so that it wraps", true, 3},
        {"a word longer than a line", "-seed:5 " + longPath, "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lab.SetCommandLine(c.commandLine);
        lab.SetStatus(c.status);
        const std::string shown = WideToUtf8(commandLine->GetText());
        std::string joined;
        int lines = 1;
        for (const char ch : shown) {
            lines += ch == '\n';
            joined += ch;
        }
        EXPECT_EQ(commandLine->GetHeight(), 16 * lines);
        EXPECT_EQ(lines > 3, c.manyLines) << shown;
        // Every character is shown, in order, the line breaks taking the place of spaces or
        // cutting a word too long for a line.
        std::string plain, expected;
        for (const char ch : joined)
            if (ch != '\n' && ch != ' ')
                plain += ch;
        for (const char ch : c.commandLine.empty() ? std::string("(no option needed)") : c.commandLine)
            if (ch != ' ')
                expected += ch;
        EXPECT_EQ(plain, expected);

        const RECT box = commandLine->GetScreenRect();
        const RECT below = status->GetScreenRect();
        EXPECT_LE(box.right, checkBox.left) << "the command line keeps left of the check boxes";
        EXPECT_GE(below.top, box.bottom) << "the status stands below the command line";
        EXPECT_GE(below.top, lastCheckBox.bottom) << "and below the check boxes";
        const std::string statusShown = WideToUtf8(status->GetText());
        int statusLines = 1;
        for (const char ch : statusShown)
            statusLines += ch == '\n';
        EXPECT_EQ(status->GetHeight(), 16 * statusLines);
        EXPECT_EQ(statusLines, c.statusLines) << statusShown;
    }
}

}  // namespace
