#include "export/ExportJob.h"

#include <sys/resource.h>
#include <unistd.h>

#include <limits>
#include <utility>

namespace {

// Frames come first: the export's thread yields to the window's.
constexpr int kExportNiceness = 5;
// Bake texels drawn a frame. A frame that draws into the bake's large texture pays the software
// rasterizer a price of its own besides the texels: at the default size, sixteen bands of 128
// rows held the start view's frames up no more than the export did before the bake moved to the
// device, and 64 bands of 32 rows a third more.
constexpr long long kBakeTexelsPerFrame = 256 * 1024;
// The bake's share of the whole export's time at the default texture size: sixteen frames of
// bands against about two seconds of files, with the start view's frames going on.
constexpr float kBakeShare = 0.4f;

}  // namespace

ExportJob::~ExportJob()
{
    Cancel();
    if (worker.joinable())
        worker.join();
}

std::optional<ExportResult> ExportJob::Start(const Terrain& terrain, const HeightMap& heightMap,
                                             const ExportRequest& newRequest)
{
    ExportResult refused;
    if (Busy()) {
        refused.message = "Export refused: an export is already running";
        return refused;
    }
    std::string error;
    const bool snapshotTaken = CaptureExportSnapshot(terrain, heightMap, newRequest, snapshot, refused.message);
    if (!snapshotTaken || !bake.Start(terrain, snapshot, newRequest.textureSize, error)) {
        snapshot = TerrainSnapshot();
        if (snapshotTaken)
            refused.message = "Export failed: " + error;
        return refused;
    }
    request = newRequest;
    request.cancelled = [this, quitting = std::move(request.cancelled)] {
        return cancelled.load() || (quitting && quitting());
    };
    progress.store(0.0f);
    cancelled.store(false);
    ended.store(false);
    baking = true;
    return std::nullopt;
}

void ExportJob::AdvanceBake(long long texels)
{
    std::string error;
    if (!request.cancelled()) {
        if (!bake.Advance(texels, error))
            return EndEarly("Export failed: " + error);
        progress.store(kBakeShare * bake.Progress());
        if (!bake.Drawn())
            return;
        if (!bake.ReadBackImage(snapshot.bakedGround, error))
            return EndEarly("Export failed: " + error);
    }
    // A stopped export goes on to the files all the same: they end it at their first step,
    // with the message an export stopped there gives.
    bake.Release();
    baking = false;
    worker = std::thread(&ExportJob::Run, this);
}

void ExportJob::EndEarly(const std::string& message)
{
    bake.Release();
    baking = false;
    snapshot = TerrainSnapshot();
    early = ExportResult{false, {}, message};
}

void ExportJob::Run()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kExportNiceness);
    const auto written = [this](float done) { progress.store(kBakeShare + (1.0f - kBakeShare) * done); };
    result = WriteExport(snapshot, request, written);
    if (!result.succeeded && cancelled.load())
        result.message = "Export cancelled";
    snapshot = TerrainSnapshot();
    ended.store(true);
}

std::optional<ExportResult> ExportJob::ConsumeResult()
{
    if (baking)
        AdvanceBake(kBakeTexelsPerFrame);
    if (!early && (!worker.joinable() || !ended.load()))
        return std::nullopt;
    return Finish();
}

std::optional<ExportResult> ExportJob::Finish()
{
    if (baking)
        AdvanceBake(std::numeric_limits<long long>::max());
    if (early) {
        result = *std::exchange(early, std::nullopt);
    } else if (worker.joinable()) {
        worker.join();
    } else {
        return std::nullopt;
    }
    LogExportResult(result);
    return result;
}
