// An export that runs off the frame loop, so the window keeps drawing while it works: the
// snapshot is taken and the ground baked on the caller's (the device's) thread, as drawing
// needs the device, then the files are encoded and written on a thread of the job's own, at a
// lower priority than the frames. One export at a time; whoever owns the job polls it for
// progress and its result.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "export/TerrainExport.h"

class ExportJob {
public:
    ExportJob() = default;
    // Cancels an export still running and waits for it; its temporary folder is removed.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Starts exporting; when it cannot start (one is running, or the snapshot failed) the
    // returned result says why and nothing runs.
    std::optional<ExportResult> Start(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request);
    // Whether an export was started and its result not yet taken.
    bool Busy() const { return worker.joinable(); }
    // How much of the running export is done, 0 .. 1.
    float Progress() const { return progress.load(); }
    // The result of an export that has ended, once; logs it.
    std::optional<ExportResult> TakeResult();
    // Waits for the running export to end and takes its result.
    std::optional<ExportResult> Finish();
    // Stops the running export at its next step; it ends failed, leaving no folder.
    void Cancel() { cancelled.store(true); }

private:
    void Run(TerrainSnapshot snapshot, ExportRequest request);

    std::thread worker;
    std::atomic<float> progress{0.0f};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    ExportResult result;  // written by the worker before `ended`
};
