// The lab panel's buttons without a device: each press is one request, answered once.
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

}  // namespace
