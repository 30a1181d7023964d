// The demo's ways in: export folders opened again (-load, the lab's Open, the file browser),
// height files and images, and what the file browser chose.
#include <iostream>

#include "browser/TerrainBrowser.h"
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "heightsource/SourceFile.h"

void Tavrune::ShowProblem(const std::string& problem)
{
    LOG_ERROR(problem);
    lab.SetStatus(problem);
    ShowStatus(problem);
}

void Tavrune::AdoptFolder(const ExportFolderSource& source, const LabSettings& settings)
{
    const std::array<float, 3> towardsSun = FolderCastTowardsSun(source);
    light.Direction = {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
    lab.AdoptLoadedSettings(settings, *settings.sun);
    record.loaded = LoadedTerrain{source.folder, source.description, settings, source.blendMaps};
    record.noiseSeed = source.description.noiseSeed;
    ++record.noiseDraws;
    LOG_INFO("Opening " << source.folder);
}

bool Tavrune::OpenTerrainFolder(const std::string& folder)
{
    if (!editing.ConfirmDiscardForBuild())
        return false;
    ExportFolderSource source;
    std::string problem;
    LabSettings settings;
    if (!ReadExportFolder(folder, source, problem) || !SettingsForFolder(source, lab.Settings(), settings, problem)) {
        ShowProblem("Cannot open " + problem);
        return false;
    }
    const SceneRecord recordBefore = record;
    const LabSettings settingsBefore = lab.Settings();
    const SunAngles sunBefore = lab.Sun();
    const D3DVECTOR lightBefore = light.Direction;
    AdoptFolder(source, settings);
    if (!BuildCancellably(false)) {
        record.loaded = recordBefore.loaded;
        record.noiseSeed = recordBefore.noiseSeed;
        record.noiseDraws = recordBefore.noiseDraws;
        light.Direction = lightBefore;
        lab.AdoptLoadedSettings(settingsBefore, sunBefore);
        return false;
    }
    lab.AddStatus("Opened " + source.folder);
    ShowStatus("Opened " + source.folder);
    return true;
}

void Tavrune::OpenPath(const std::string& path)
{
    if (IsFolder(path))
        OpenTerrainFolder(path);
    else
        TryHeightImage(path);
}

void Tavrune::OpenBrowser(bool save)
{
    // The browser starts where it was left, the first time in the working folder.
    const std::string& last = fileBrowser.GetModel().Folder();
    const std::string folder = last.empty() ? "." : last;
    fileBrowser.Show(save ? SaveTerrainRequest(folder) : OpenTerrainRequest(folder));
}

void Tavrune::HandleBrowserChoice()
{
    const std::optional<std::string> chosen = fileBrowser.ConsumeChosen();
    if (!chosen)
        return;
    LOG_INFO("File browser chose " << *chosen);
    if (fileBrowser.ChosenMode() == FileBrowserMode::ChooseFolder) {
        const bool busyBefore = Exporting();
        StartExport(*chosen);
        if (!busyBefore && Exporting())
            savingEdits = editing.Editor().History().Position();
    } else
        OpenPath(*chosen);
}
