// The terrain lab: a second panel, closed at start, with a slider for every generator setting
// and the sun, the ground-clearance, level-of-detail and noise check boxes, Open and Save, the
// command line of the current state with a button that copies it, a status line, and the
// culling minimap. It only
// edits the settings record and says what the user asked for; the scene decides when to rebuild
// or re-cast.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "erosion/ErosionPicture.h"
#include "lab/LabSettings.h"
#include "lab/Minimap.h"
#include "platform/framework/DXUTgui.h"

class TerrainLab {
public:
    TerrainLab() = default;
    TerrainLab(const TerrainLab&) = delete;
    TerrainLab& operator=(const TerrainLab&) = delete;

    void Init(CDXUTDialogResourceManager* manager, const LabSettings& startSettings, const SunAngles& startSun);
    void SetLocation(int x, int y) { dialog.SetLocation(x, y); }
    bool IsOpen() const { return dialog.GetVisible(); }
    void Toggle() { dialog.SetVisible(!dialog.GetVisible()); }
    CDXUTDialog& Dialog() { return dialog; }

    const LabSettings& Settings() const { return settings; }
    // The sun as the sliders hold it, whether or not the user has moved them.
    SunAngles Sun() const { return sun; }
    // Puts a setting the scene could not use back to its default (a height image that fails).
    void ResetHeightImage();
    void SetHeightImage(const std::string& file);
    // Puts the settings a build reads back to those of `built` (a cancelled build's scene is
    // kept), sliders included; the sun and the view stay as the user left them.
    void RestoreBuildSettings(const LabSettings& built);
    // Takes every setting and the sun from an opened terrain (or back from one whose build was
    // cancelled), sliders and check boxes included; asks for no rebuild.
    void AdoptLoadedSettings(const LabSettings& loaded, const SunAngles& loadedSun);
    // What the scene's height source is: the noise check box follows it until set, and a source
    // of `side` points a side offers that size (up to the largest map) as the map size.
    void SetSource(bool fullPrecision, int side);

    // What the user asked for since the last call; each answer is given once.
    // A rebuild waits until no slider of a rebuilding setting is held.
    bool ConsumeRebuildRequest();
    bool ConsumeNewSeedRequest();
    bool ConsumeExportRequest();
    bool ConsumeOpenRequest();
    bool ConsumeSaveRequest();
    bool ConsumeSunMove();
    // The erosion in progress: its share done (a bar and a Cancel button), none when no erosion
    // runs. A cancel keeps what was eroded so far; AdoptErosionSteps then sets the steps to those.
    void SetErosionProgress(std::optional<float> done);
    bool ConsumeErosionCancel();
    void AdoptErosionSteps(int steps);
    // Where the water ran (blue) and where it laid soil down (brown), beside each other under
    // the minimap; an empty picture hides them.
    void SetErosionPicture(const ErosionPicture& picture);
    static constexpr int kErosionPictureSide = 68;
    bool SunHeld() const;

    void SetSeed(std::optional<unsigned> seed);
    // The command line wraps on as many lines as it needs, and the status line likewise; the
    // panel grows to hold them.
    void SetCommandLine(const std::string& commandLine);
    void SetStatus(const std::string& text);
    // Adds a line to the status, keeping what it says already.
    void AddStatus(const std::string& text);
    const std::string& Status() const { return status; }
    void SetMinimap(const MinimapPicture& picture);
    // The controls a hand would reach for, where tests and benchmarks need their place; null
    // before Init.
    const CDXUTCanvas* MinimapCanvas() const;
    const CDXUTSlider* SunAzimuthSlider() const;
    CDXUTButton* ExportButton() const;
    CDXUTCheckBox* GroundClearanceBox() const;
    CDXUTCheckBox* LevelOfDetailCheckBox() const;
    CDXUTCheckBox* GroundCacheCheckBox() const;
    CDXUTCheckBox* NoiseCheckBox() const;
    CDXUTButton* SourceSizeButton() const;
    CDXUTButton* OpenButton() const;
    CDXUTButton* SaveButton() const;
    const CDXUTStatic* CommandLineBox() const;
    const CDXUTStatic* StatusBox() const;

    void Render(float elapsed);

    // Where the minimap sits in the panel, in panel pixels (for tests and layout).
    static constexpr int kMinimapX = 300, kMinimapY = 22, kMinimapSide = 140;

private:
    static void OnEvent(UINT event, int controlId, CDXUTControl* control, void* context);
    void HandleEvent(int controlId);
    void ShowValues();
    // Wraps the command line and the status to the panel's font and places their boxes.
    void LayOutText();
    std::vector<std::string> Wrap(const std::string& text, int width) const;
    // The map size the source's own size offers; 0 without a source size.
    int SourceMapSize() const;

    CDXUTDialog dialog;
    LabSettings settings;
    SunAngles sun{0.0, 0.0};
    std::string commandLine;
    std::string status;
    int textTop = 0;
    bool rebuildAsked = false;
    bool newSeedAsked = false;
    bool exportAsked = false;
    bool sunMoved = false;
    bool openAsked = false;
    bool saveAsked = false;
    bool fullPrecisionSource = false;
    int sourceSide = 0;
    bool erosionCancelAsked = false;
};
