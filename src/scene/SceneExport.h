// Exporting the scene: at once (-export), or while the frames go on (F5, the lab, a save), with
// the description the lab's settings and the scene's record give. One export runs at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "export/ExportJob.h"
#include "lab/LabSettings.h"
#include "scene/Scene.h"
#include "scene/SceneRecord.h"

// What an export describes: the scene, how it came to be, and the lab's settings now.
struct SceneToExport {
    const Scene& scene;
    const SceneRecord& record;
    const LabSettings& settings;
};

class SceneExport {
public:
    explicit SceneExport(int textureSize) : textureSize(textureSize) {}

    // Exports before returning; the result says how it went (logged already).
    ExportResult ExportNow(const SceneToExport& what, const std::string& parentFolder) const;
    // Starts an export; `onSucceeded` runs once it has written every file. When it cannot start
    // (there is no terrain, one is running) the returned result says why, logged already.
    std::optional<ExportResult> Start(const SceneToExport& what, const std::string& parentFolder,
                                      std::function<void()> onSucceeded = {});
    // Once a frame, on the device's thread: advances the running export; its result once ended.
    std::optional<ExportResult> ConsumeResult();
    // Waits for the running export to end and takes its result.
    std::optional<ExportResult> Finish();
    void Cancel() { job.Cancel(); }
    bool Busy() const { return job.Busy(); }
    // "Exporting... N%" while one runs.
    std::optional<std::string> ProgressLine() const;

private:
    ExportRequest RequestFor(const SceneToExport& what, const std::string& parentFolder) const;
    std::optional<ExportResult> Ended(std::optional<ExportResult> result);

    ExportJob job;
    int textureSize;
    std::function<void()> onSucceeded;
};
