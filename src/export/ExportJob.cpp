#include "export/ExportJob.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Frames come first: the export's thread yields to the window's.
constexpr int kExportNiceness = 5;

}  // namespace

ExportJob::~ExportJob()
{
    if (!worker.joinable())
        return;
    Cancel();
    worker.join();
}

std::optional<ExportResult> ExportJob::Start(const Terrain& terrain, const HeightMap& heightMap,
                                             const ExportRequest& request)
{
    if (Busy()) {
        ExportResult refused;
        refused.message = "Export refused: an export is already running";
        return refused;
    }
    TerrainSnapshot snapshot;
    ExportResult failed;
    if (!TakeExportSnapshot(terrain, heightMap, request, snapshot, failed.message))
        return failed;
    progress.store(0.0f);
    cancelled.store(false);
    ended.store(false);
    worker = std::thread(&ExportJob::Run, this, std::move(snapshot), request);
    return std::nullopt;
}

void ExportJob::Run(TerrainSnapshot snapshot, ExportRequest request)
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kExportNiceness);
    request.cancelled = [this, quitting = std::move(request.cancelled)] {
        return cancelled.load() || (quitting && quitting());
    };
    result = WriteExport(snapshot, request, [this](float done) { progress.store(done); });
    if (!result.succeeded && cancelled.load())
        result.message = "Export cancelled";
    ended.store(true);
}

std::optional<ExportResult> ExportJob::TakeResult()
{
    if (!worker.joinable() || !ended.load())
        return std::nullopt;
    return Finish();
}

std::optional<ExportResult> ExportJob::Finish()
{
    if (!worker.joinable())
        return std::nullopt;
    worker.join();
    LogExportResult(result);
    return result;
}
