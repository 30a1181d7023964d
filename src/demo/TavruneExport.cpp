// The demo's ways out: exporting the scene (F5, -export, a save) and writing the frame on screen
// (F12), each confirmed by a HUD line and a log line; F5, the lab and a save export while the
// frames go on.
#include "demo/Screenshot.h"
#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"

namespace {

constexpr double kStatusSeconds = 2.0;
constexpr double kOutcomeSeconds = 4.0;
constexpr int kOutcomeFrames = 60;

}  // namespace

std::string Tavrune::ExportScene(const std::string& parentFolder)
{
    // An export is of a finished terrain: an erosion still running ends here, keeping its steps.
    EndLabErosion();
    const ExportResult result = exports.ExportNow({session.scene, session.record, lab.Settings()}, parentFolder);
    ShowOutcome(result.message);
    return result.folder;
}

void Tavrune::StartExport(const std::string& parentFolder, std::function<void()> onSucceeded)
{
    EndLabErosion();
    if (const std::optional<ExportResult> refused =
            exports.Start({session.scene, session.record, lab.Settings()}, parentFolder, std::move(onSucceeded)))
        ShowOutcome(refused->message);
}

void Tavrune::FinishExport()
{
    if (const std::optional<ExportResult> result = exports.Finish())
        ShowOutcome(result->message);
}

void Tavrune::RequestScreenshot()
{
    // The back buffer holds the last frame presented. Waiting for a frame drawn after the key
    // keeps a progress screen shown meanwhile (a rebuild) out of the picture.
    screenshotAfterFrame = framesDrawn;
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
    if (const std::optional<std::string> progress = exports.ProgressLine())
        AddHudLine(progress->c_str());
    if (const std::string* line = status.OnFrame(time))
        AddHudLine(line->c_str());
}
