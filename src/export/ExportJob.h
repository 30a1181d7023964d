// An export that runs beside the frame loop, so the window keeps drawing while it works: the
// snapshot is taken on the caller's (the device's) thread, the ground is baked there a band
// of rows a frame (drawing needs the device), then the files are encoded and written on a
// thread of the job's own, at a lower priority than the frames. One export at a time; whoever
// owns the job polls it once a frame, which also draws the bake.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "export/GroundBake.h"
#include "export/TerrainExport.h"

class ExportJob {
public:
    ExportJob() = default;
    // Cancels an export still running and waits for it; its temporary folder is removed.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Starts exporting; when it cannot start (one is running, or the snapshot or the bake
    // cannot be made) the returned result says why and nothing runs.
    std::optional<ExportResult> Start(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request);
    // Whether an export was started and its result not yet taken.
    bool Busy() const { return baking || early.has_value() || worker.joinable(); }
    // How much of the running export is done, 0 .. 1.
    float Progress() const { return progress.load(); }
    // On the device's thread, once a frame: draws the next band of the bake; then the result of
    // an export that has ended, once; logs it.
    std::optional<ExportResult> ConsumeResult();
    // Waits for the running export to end (drawing what is left of the bake at once) and takes
    // its result.
    std::optional<ExportResult> Finish();
    // Stops the running export at its next step; it ends failed, leaving no folder.
    void Cancel() { cancelled.store(true); }

private:
    // Draws `texels` more of the bake; once it is whole, or the export stopped, the files are
    // the worker's.
    void AdvanceBake(long long texels);
    void EndEarly(const std::string& message);
    void Run();

    GroundBake bake;
    bool baking = false;
    // Read by the worker only once it runs.
    TerrainSnapshot snapshot;
    ExportRequest request;
    // The result of an export that failed before its files.
    std::optional<ExportResult> early;
    std::thread worker;
    std::atomic<float> progress{0.0f};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    ExportResult result;  // written by the worker before `ended`
};
