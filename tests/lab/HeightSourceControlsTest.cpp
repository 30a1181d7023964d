// The lab's controls for the height source: the noise box follows the source until set, the
// source's own size is offered as the map size, Open and Save are one request each, and an
// opened terrain's settings reach the sliders without a rebuild of their own.
#include "lab/TerrainLab.h"

#include <gtest/gtest.h>

#include "lab/LabOptions.h"

namespace {

TEST(HeightSourceControls, TheNoiseBoxFollowsTheSourceUntilSet)
{
    // Declared before the lab so that it outlives it, as the lab is handed its address.
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
    CDXUTCheckBox* noise = lab.NoiseCheckBox();
    ASSERT_NE(noise, nullptr);
    EXPECT_TRUE(noise->GetChecked()) << "an 8-bit image is multiplied by the noise";
    lab.SetSource(true, 1201);
    EXPECT_FALSE(noise->GetChecked()) << "heights at full precision stand as they are";
    EXPECT_FALSE(NoiseMultiplies(lab.Settings(), true));

    // The hotkey acts as a user's click: it flips the box from off to on, stores the choice in the
    // settings and asks for a rebuild.
    noise->OnHotkey();
    EXPECT_EQ(lab.Settings().noiseMultiply, std::optional<bool>(true));
    EXPECT_TRUE(lab.ConsumeRebuildRequest());
    // Both calls are needed. An 8-bit source would tick the box anyway; only the return to full
    // precision, which unticked it before, shows that the stored choice wins.
    lab.SetSource(false, 0);
    lab.SetSource(true, 64);
    EXPECT_TRUE(noise->GetChecked()) << "once set, the box keeps what the user chose";
    // The explicit choice is written out even though an 8-bit source would give the same by
    // default.
    EXPECT_EQ(LabCommandLine(lab.Settings(), std::nullopt), "-noise:multiply");
}

TEST(HeightSourceControls, TheSourcesOwnSizeIsOfferedUpToTheLargestMap)
{
    // 1201 is offered unchanged, so the size needn't be a power of two; 3601 is cut to the upper
    // limit of 2048 and 8 is raised to the lower limit of 16.
    for (const auto& [side, offered] : std::vector<std::pair<int, int>>{{1201, 1201}, {3601, 2048}, {8, 16}}) {
        SCOPED_TRACE(side);
        // Each side gets a fresh lab, because pressing the button changes the map size and hides
        // the button.
        CDXUTDialogResourceManager manager;
        TerrainLab lab;
        lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
        CDXUTButton* button = lab.SourceSizeButton();
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->GetVisible()) << "no source size, nothing offered";
        lab.SetSource(true, side);
        EXPECT_TRUE(button->GetVisible());
        button->OnHotkey();
        EXPECT_EQ(lab.Settings().mapSize, offered);
        EXPECT_TRUE(lab.ConsumeRebuildRequest());
        EXPECT_FALSE(button->GetVisible()) << "the map has the offered size now";
    }
}

TEST(HeightSourceControls, OpenAndSaveAreOneRequestEach)
{
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
    EXPECT_FALSE(lab.ConsumeOpenRequest());
    EXPECT_FALSE(lab.ConsumeSaveRequest());
    lab.OpenButton()->OnHotkey();
    EXPECT_TRUE(lab.ConsumeOpenRequest());
    // Consuming a request clears it, so one press leads to one opening even if the lab is asked
    // again.
    EXPECT_FALSE(lab.ConsumeOpenRequest());
    EXPECT_FALSE(lab.ConsumeSaveRequest());
    lab.SaveButton()->OnHotkey();
    EXPECT_TRUE(lab.ConsumeSaveRequest());
    // Neither button may ask for a rebuild as a side effect.
    EXPECT_FALSE(lab.ConsumeRebuildRequest());
}

TEST(HeightSourceControls, AnOpenedTerrainsSettingsReachTheSlidersWithoutARebuild)
{
    CDXUTDialogResourceManager manager;
    TerrainLab lab;
    lab.Init(&manager, LabSettings(), SunAngles{225.0, 35.0});
    // These values differ from what Init was given, most visibly the sun's azimuth, 100 against
    // 225, so the slider can only show 100 if the adopted settings reached it.
    LabSettings opened;
    opened.octaves = 5;
    opened.maxHeight = 47.0f;
    opened.mapSize = 128;
    opened.heightImage = "folder/height.r32";
    opened.sun = SunAngles{100.0, 20.0};
    lab.AdoptLoadedSettings(opened, *opened.sun);
    EXPECT_EQ(lab.Settings().octaves, 5);
    EXPECT_EQ(lab.Settings().heightImage, "folder/height.r32");
    EXPECT_EQ(lab.Sun().azimuth, 100.0);
    EXPECT_EQ(lab.SunAzimuthSlider()->GetValue(), 100);
    // Moving the sliders from code must not pass for user input: a request left pending here would
    // rebuild the terrain just opened, or report a sun move nobody made.
    EXPECT_FALSE(lab.ConsumeRebuildRequest());
    EXPECT_FALSE(lab.ConsumeSunMove());
}

}  // namespace
