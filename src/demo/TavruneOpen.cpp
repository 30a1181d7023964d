// The demo's ways in: export folders opened again (-load, the lab's Open, the file browser),
// height files and images, and what the file browser chose.
#include "browser/TerrainBrowser.h"
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "heightsource/HeightFileCheck.h"
#include "heightsource/SourceFile.h"

void Tavrune::ShowProblem(const std::string& problem)
{
    LOG_ERROR(problem);
    lab.SetStatus(problem);
    ShowStatus(problem);
}

bool Tavrune::OpenTerrainFolder(const std::string& path)
{
    if (!editing.ConfirmDiscardForBuild())
        return false;
    FolderToOpen folder;
    std::string problem;
    if (!ReadFolderToOpen(path, lab.Settings(), folder, problem)) {
        ShowProblem("Cannot open " + problem);
        return false;
    }
    return session.Open(device, folder);
}

void Tavrune::OpenPath(const std::string& path)
{
    if (IsFolder(path))
        OpenTerrainFolder(path);
    else
        TryHeightImage(path);
}

void Tavrune::TryHeightImage(const std::string& file)
{
    const HeightFileVerdict verdict = CheckHeightFile(device, file, session.scene.mapWidth, session.scene.mapHeight);
    lab.SetStatus(verdict.labLine);
    if (verdict.hudLine)
        ShowStatus(*verdict.hudLine);
    if (verdict.usable)
        lab.SetHeightImage(file);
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
    if (fileBrowser.ChosenMode() != FileBrowserMode::ChooseFolder) {
        OpenPath(*chosen);
        return;
    }
    // A save marks the edits and the hand work it holds as saved once it has written every file.
    const std::uint64_t edits = editing.Editor().History().Position();
    const std::uint64_t handWork = session.HandWorkChanges();
    StartExport(*chosen, [this, edits, handWork] {
        editing.Editor().MarkSaved(edits);
        session.MarkHandWorkSaved(handWork);
    });
}
