// The demo's ways out: exporting the scene (F5, -export) and writing the frame on screen
// (F12), each confirmed by a HUD line and a log line; F5 and the lab export while the frames
// go on.
#include <cstdio>
#include <ctime>

#include "demo/RebuildSeed.h"
#include "demo/Screenshot.h"
#include "lab/LabSettings.h"
#include "lab/SettingsDescription.h"
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuitRequest.h"
#include "export/TerrainExport.h"

namespace {

constexpr double kStatusSeconds = 2.0;
constexpr double kOutcomeSeconds = 4.0;
constexpr int kOutcomeFrames = 60;
constexpr const char* kNothingToExport = "Export failed: there is no terrain to export";

}  // namespace

ExportRequest Tavrune::ExportRequestFor(const std::string& parentFolder) const
{
    const LabSettings& settings = lab.Settings();
    SceneFacts facts{RebuildingSeed(), scene.noiseSeed, scene.heightUnit, record.builtWith, std::nullopt};
    if (record.loaded && StillAsLoaded(*record.loaded, settings))
        facts.stillAsOpened = record.loaded->description;

    ExportRequest request;
    request.parentFolder = parentFolder;
    request.textureSize = exportTextureSize;
    request.time = std::time(nullptr);
    request.cancelled = QuitRequested;
    request.description = DescribeTerrain(settings, facts);
    request.erosionMaps = scene.erosionMaps;
    return request;
}

std::string Tavrune::ExportScene(const std::string& parentFolder)
{
    // An export is of a finished terrain: an erosion still running ends here, keeping its steps.
    EndLabErosion();
    if (!scene.terrain || !scene.imageHeightMap) {
        LOG_ERROR(kNothingToExport);
        ShowOutcome(kNothingToExport);
        return {};
    }
    const ExportResult result = ExportTerrain(*scene.terrain, *scene.imageHeightMap, ExportRequestFor(parentFolder));
    ShowOutcome(result.message);
    return result.folder;
}

void Tavrune::StartExport(const std::string& parentFolder)
{
    // An export is of a finished terrain: an erosion still running ends here, keeping its steps.
    EndLabErosion();
    if (!scene.terrain || !scene.imageHeightMap) {
        LOG_ERROR(kNothingToExport);
        ShowOutcome(kNothingToExport);
        return;
    }
    if (const std::optional<ExportResult> refused = exportJob.Start(*scene.terrain, *scene.imageHeightMap, ExportRequestFor(parentFolder))) {
        LogExportResult(*refused);
        ShowOutcome(refused->message);
    }
}

void Tavrune::HandleExportResult()
{
    const std::optional<ExportResult> result = exportJob.ConsumeResult();
    if (!result)
        return;
    ShowOutcome(result->message);
    if (result->succeeded && savingEdits)
        editing.Editor().MarkSaved(*savingEdits);
    savingEdits.reset();
}

void Tavrune::FinishExport()
{
    if (const std::optional<ExportResult> result = exportJob.Finish())
        ShowOutcome(result->message);
}

std::optional<unsigned> Tavrune::RebuildingSeed() const
{
    // Only the run's first noise comes from the -seed it was started with.
    return record.noiseDraws == 1 && startSeed ? startSeed : SeedGivingNoiseSeed(scene.noiseSeed);
}

void Tavrune::RequestScreenshot()
{
    screenshotAfterFrame = framesDrawn;
}

void Tavrune::FrameMoveClient(double time, float elapsed)
{
    HandleExportResult();
    HandleBrowserChoice();
    ApplyLabRequests(time);
    KeepCameraAboveGround();
    editing.Update({time, elapsed, scene.terrain.get(), static_cast<int>(backBufferWidth),
                    static_cast<int>(backBufferHeight), lab.IsOpen()},
                   camera);
    // The back buffer holds the last frame presented. Waiting for a frame drawn after the key
    // keeps a progress screen shown meanwhile (a rebuild) out of the picture.
    if (screenshotAfterFrame >= 0 && framesDrawn > screenshotAfterFrame) {
        screenshotAfterFrame = -1;
        WriteScreenshot();
    }
    // The frame's tiles are drawn before the frame itself (Terrain::PrepareGroundCache).
    if (scene.terrain) {
        scene.terrain->useGroundCache = lab.Settings().groundCache;
        scene.terrain->PrepareGroundCache(camera);
    }
}

void Tavrune::WriteScreenshot()
{
    const ScreenshotOutcome outcome = SaveScreenshot(device);
    if (outcome.saved)
        LOG_INFO(outcome.line);
    else
        LOG_ERROR(outcome.line);
    ShowStatus(outcome.line);
}

void Tavrune::ShowStatus(const std::string& text)
{
    status.Show(text, kStatusSeconds, 0);
}

void Tavrune::ShowOutcome(const std::string& text)
{
    status.Show(text, kOutcomeSeconds, kOutcomeFrames);
}

void Tavrune::QueueStatusLine(double time)
{
    if (exportJob.Busy()) {
        char line[64];
        std::snprintf(line, sizeof(line), "Exporting... %d%%", static_cast<int>(exportJob.Progress() * 100.0f));
        AddHudLine(line);
    }
    if (const std::string* line = status.OnFrame(time))
        AddHudLine(line->c_str());
}
