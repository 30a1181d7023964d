/*
 * Hands a scene's terrain and heights to the exporter, either at once or as a background job, both
 * with the same request. After Start, the caller polls ConsumeResult or calls Finish; both pass
 * through Ended, which runs the success callback once and then forgets it.
 */
#include "scene/SceneExport.h"

#include <cstdio>
#include <ctime>

#include "diagnostics/Logger.h"
#include "diagnostics/QuitRequest.h"
#include "lab/SettingsDescription.h"

namespace {

constexpr const char* kNothingToExport = "Export failed: there is no terrain to export";

// Returns a refusal when something is missing, and nothing when the export may go ahead; callers
// can then dereference both pointers.
std::optional<ExportResult> NothingToExport(const Scene& scene)
{
    if (scene.terrain && scene.imageHeightMap)
        return std::nullopt;
    LOG_ERROR(kNothingToExport);
    return ExportResult{false, {}, kNothingToExport};
}

}  // namespace

ExportRequest SceneExport::RequestFor(const SceneToExport& what, const std::string& parentFolder) const
{
    const Scene& scene = what.scene;
    const SceneRecord& record = what.record;
    SceneFacts facts{record.RebuildingSeed(scene.noiseSeed), scene.noiseSeed, scene.heightUnit, record.builtWith,
                     std::nullopt};
    // Only an unchanged opened terrain passes its folder's own description on, so that saving it
    // again keeps the original seed and command line.
    if (record.loaded && StillAsLoaded(*record.loaded, what.settings))
        facts.stillAsOpened = record.loaded->description;

    ExportRequest request;
    request.parentFolder = parentFolder;
    request.textureSize = textureSize;
    request.time = std::time(nullptr);
    // The function itself is stored, not its result, so the exporter can ask again while it works.
    request.cancelled = QuitRequested;
    request.description = DescribeTerrain(what.settings, facts);
    request.erosionMaps = scene.erosionMaps;
    return request;
}

ExportResult SceneExport::ExportNow(const SceneToExport& what, const std::string& parentFolder) const
{
    if (std::optional<ExportResult> refused = NothingToExport(what.scene))
        return *refused;
    return ExportTerrain(*what.scene.terrain, *what.scene.imageHeightMap, RequestFor(what, parentFolder));
}

std::optional<ExportResult> SceneExport::Start(const SceneToExport& what, const std::string& parentFolder,
                                               std::function<void()> whenSucceeded)
{
    if (std::optional<ExportResult> refused = NothingToExport(what.scene))
        return refused;
    if (std::optional<ExportResult> refused =
            job.Start(*what.scene.terrain, *what.scene.imageHeightMap, RequestFor(what, parentFolder))) {
        LogExportResult(*refused);
        return refused;
    }
    // Stored only once the job has accepted the work, so a refused start leaves the callback of an
    // earlier export in place.
    onSucceeded = std::move(whenSucceeded);
    return std::nullopt;
}

std::optional<ExportResult> SceneExport::Ended(std::optional<ExportResult> result)
{
    // An empty result means there is no outcome yet, and the callback is kept. A failed export
    // drops it without calling it.
    if (result && result->succeeded && onSucceeded)
        onSucceeded();
    if (result)
        onSucceeded = nullptr;
    return result;
}

std::optional<ExportResult> SceneExport::ConsumeResult()
{
    return Ended(job.ConsumeResult());
}

std::optional<ExportResult> SceneExport::Finish()
{
    return Ended(job.Finish());
}

std::optional<std::string> SceneExport::ProgressLine() const
{
    if (!job.Busy())
        return std::nullopt;
    char line[64];
    // The cast cuts the fraction off: 0.378 shows as 37%, and 100% appears only at 1.0.
    std::snprintf(line, sizeof(line), "Exporting... %d%%", static_cast<int>(job.Progress() * 100.0f));
    return std::string(line);
}
