// The demo's side of the lab's erosion in frames: started by a build the open lab asked for,
// advanced every frame, ended once done or stopped, with the lab told of its progress and of
// the steps it kept.
#include "demo/Tavrune.h"
#include "diagnostics/QuitRequest.h"
#include "scene/SceneGrounds.h"

void Tavrune::StartLabErosion(const LabSettings& settings)
{
    if (!scene.Built() || !scene.imageHeightMap->heights)
        return;
    if (!labErosion.Start(scene, settings.erosion)) {
        record.builtWith.erosion.iterations = 0;
        lab.AdoptErosionSteps(0);
        return;
    }
    lab.SetErosionProgress(0.0f);
}

void Tavrune::AdvanceLabErosion()
{
    if (!labErosion.Running())
        return;
    if (lab.ConsumeErosionCancel() || QuitRequested() || !labErosion.Advance(scene)) {
        EndLabErosion();
        return;
    }
    lab.SetErosionProgress(labErosion.Progress());
}

void Tavrune::EndLabErosion()
{
    const std::optional<int> steps = labErosion.End(device, scene);
    if (!steps)
        return;
    lab.SetErosionProgress(std::nullopt);
    if (*steps != record.builtWith.erosion.iterations) {
        record.builtWith.erosion.iterations = *steps;
        lab.AdoptErosionSteps(*steps);
        lab.AddStatus("Erosion stopped after " + std::to_string(*steps) + " steps; they are kept");
    }
    PaintGroundsFromTerrain(device, scene, record.builtWith);
}
