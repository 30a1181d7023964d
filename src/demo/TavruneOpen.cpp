// The demo's ways in: height sources read at full precision beside the 8-bit images, export
// folders opened again (-load, the lab's Open, the file browser), and their blend maps.
#include <iostream>

#include "browser/TerrainBrowser.h"
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "heightsource/HeightSource.h"
#include "heightsource/SourceFile.h"
#include "platform/gfx/TextureFileProblem.h"
#include "terrain/groundcache/GroundCache.h"

namespace {

bool SameSize(IDirect3DTexture9* a, IDirect3DTexture9* b)
{
    D3DSURFACE_DESC da{}, db{};
    return a && b && SUCCEEDED(a->GetLevelDesc(0, &da)) && SUCCEEDED(b->GetLevelDesc(0, &db)) &&
           da.Width == db.Width && da.Height == db.Height;
}

}  // namespace

HRESULT Tavrune::LoadHeightSource(const LabSettings& settings)
{
    heightSourceProblem.clear();
    heightsAtFullPrecision = false;
    heightUnit.clear();
    lab.SetSource(false, 0);
    if (!IsFullPrecisionSource(settings.heightImage))
        return imageHeightMap->LoadFromImage(device, settings.heightImage.c_str());
    HeightSource source;
    if (!ReadHeightSource(settings.heightImage, source, heightSourceProblem)) {
        LOG_ERROR("Failed to load height source: " << heightSourceProblem);
        return E_FAIL;
    }
    if (!imageHeightMap->TakeElevations(HeightsForMap(source, imageHeightMap->width, settings.maxHeight)))
        return E_FAIL;
    heightsAtFullPrecision = true;
    heightUnit = HeightUnitText(source, settings.maxHeight);
    lab.SetSource(true, std::max(source.grid.width, source.grid.height));
    const std::string summary = "Heights: " + source.summary + "; " + heightUnit;
    LOG_INFO(summary);
    if (summary != shownSourceSummary) {
        shownSourceSummary = summary;
        lab.SetStatus(summary);
    }
    return S_OK;
}

void Tavrune::ShowProblem(const std::string& problem)
{
    LOG_ERROR(problem);
    lab.SetStatus(problem);
    ShowStatus(problem);
}

void Tavrune::TakeFolder(const ExportFolderSource& source, const LabSettings& settings)
{
    const std::array<float, 3> towardsSun = FolderCastTowardsSun(source);
    light.Direction = {-towardsSun[0], -towardsSun[1], -towardsSun[2]};
    lab.TakeLoadedSettings(settings, *settings.sun);
    scene.loaded = LoadedTerrain{source.folder, source.description, settings, source.blendMaps};
    scene.noiseSeed = source.description.noiseSeed;
    ++scene.noiseDraws;
    LOG_INFO("Opening " << source.folder);
}

bool Tavrune::OpenTerrainFolder(const std::string& folder)
{
    if (!ConfirmDiscardForBuild())
        return false;
    ExportFolderSource source;
    std::string problem;
    LabSettings settings;
    if (!ReadExportFolder(folder, source, problem) || !SettingsForFolder(source, lab.Settings(), settings, problem)) {
        ShowProblem("Cannot open " + problem);
        return false;
    }
    const SceneRecord sceneBefore = scene;
    const LabSettings settingsBefore = lab.Settings();
    const SunAngles sunBefore = lab.Sun();
    const D3DVECTOR lightBefore = light.Direction;
    TakeFolder(source, settings);
    if (!BuildCancellably(false)) {
        scene.loaded = sceneBefore.loaded;
        scene.noiseSeed = sceneBefore.noiseSeed;
        scene.noiseDraws = sceneBefore.noiseDraws;
        light.Direction = lightBefore;
        lab.TakeLoadedSettings(settingsBefore, sunBefore);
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

void Tavrune::ApplyLoadedBlendMaps()
{
    if (!terrain || !scene.loaded || !UsesFolderHeights(*scene.loaded, lab.Settings()))
        return;
    for (std::size_t k = 0; k < scene.loaded->blendMaps.size() && k < terrain->blendMaps.size(); ++k) {
        const std::string& path = scene.loaded->blendMaps[k];
        if (path.empty())
            continue;
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), &texture))) {
            ShowProblem(path + ": " + LastTextureFileProblem() + "; the default blend map is kept");
            continue;
        }
        if (terrain->blendMaps[k] && !SameSize(texture, terrain->blendMaps[k])) {
            SafeRelease(texture);
            ShowProblem(path + ": not the size of the blend map it replaces; the default blend map is kept");
            continue;
        }
        SafeRelease(terrain->blendMaps[k]);
        terrain->blendMaps[k] = texture;
    }
    if (terrain->groundCache)
        terrain->groundCache->MarkStale(0, 0, mapWidth - 1, mapHeight - 1);
}

void Tavrune::OpenBrowser(bool save)
{
    // The browser starts where it was left, the first time in the working folder.
    const std::string& last = fileBrowser.GetModel().Folder();
    const std::string folder = last.empty() ? "." : last;
    fileBrowser.Show(save ? SaveTerrainRequest(folder) : OpenTerrainRequest(folder));
}

void Tavrune::TakeBrowserChoice()
{
    const std::optional<std::string> chosen = fileBrowser.TakeChosen();
    if (!chosen)
        return;
    LOG_INFO("File browser chose " << *chosen);
    if (fileBrowser.ChosenMode() == FileBrowserMode::ChooseFolder) {
        const bool busyBefore = Exporting();
        StartExport(*chosen);
        if (!busyBefore && Exporting())
            savingEdits = editor.History().Position();
    } else
        OpenPath(*chosen);
}
