// The lab panel's buttons without a device: each press is one request, answered once; the
// ground-clearance box switches its setting and asks for nothing else.
#include "lab/TerrainLab.h"

#include <gtest/gtest.h>

namespace {

TEST(TerrainLab, TheExportButtonAsksForOneExport)
{
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
    ASSERT_NE(lab.ExportButton(), nullptr);
    EXPECT_FALSE(lab.TakeExport()) << "nothing is asked before a press";
    lab.ExportButton()->OnHotkey();
    EXPECT_TRUE(lab.TakeExport());
    EXPECT_FALSE(lab.TakeExport()) << "one press, one export";
    EXPECT_FALSE(lab.TakeRebuild()) << "exporting rebuilds nothing";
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
        EXPECT_FALSE(lab.TakeRebuild()) << "the terrain stays as it is";
    }
}

}  // namespace
