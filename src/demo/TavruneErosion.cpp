// Erosion in the scene: as a step of the build (with its share of the progress bar), or, for a
// build the open lab asked for, a few steps a frame on the terrain already shown.
#include "demo/Tavrune.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuietProgress.h"
#include "diagnostics/QuitRequest.h"
#include "diagnostics/Utilities.h"
#include "erosion/HeightMapErosion.h"
#include "threads/ThreadPool.h"

namespace {

constexpr const char* kErosionProgressText = "Eroding terrain... ";
// The exact light map cast at the end draws no progress frame unless it lasts longer than this.
constexpr double kQuietCastSeconds = 0.25;

}  // namespace

void Tavrune::ErodeCombinedMap(const LabSettings& settings)
{
    const auto keepGoing = [](float done) {
        ShowProgress(kErosionProgressText, done);
        return !BuildCancelled() && !QuitRequested();
    };
    if (std::optional<ErosionMaps> maps = ErodeHeightMap(*imageHeightMap, settings.erosion, SharedThreadPool(), keepGoing))
        erosionMaps = std::make_shared<const ErosionMaps>(std::move(*maps));
}

void Tavrune::StartLabErosion(const LabSettings& settings)
{
    if (!imageHeightMap || !imageHeightMap->heights || !terrain)
        return;
    try {
        labErosion = std::make_unique<ErosionRun>(imageHeightMap->heights, imageHeightMap->width,
                                                  imageHeightMap->height, settings.erosion);
    } catch (const std::bad_alloc&) {
        LOG_ERROR("Not enough memory to erode the terrain; it is left as it was.");
        scene.builtWith.erosion.iterations = 0;
        lab.TakeErosionSteps(0);
        return;
    }
    lab.SetErosionProgress(0.0f);
}

void Tavrune::AdvanceLabErosion()
{
    if (!labErosion)
        return;
    if (lab.TakeErosionCancel() || QuitRequested()) {
        EndLabErosion();
        return;
    }
    labErosion->Advance(kErosionStepsPerUpdate, SharedThreadPool());
    if (labErosion->Finished()) {
        EndLabErosion();
        return;
    }
    TakeErodedGround(*imageHeightMap, *labErosion);
    {
        const QuietProgress quiet(QuietProgress::kForever);
        terrain->CreatePatches(terrain->PatchesPerSide());
    }
    lab.SetErosionProgress(labErosion->Progress());
}

void Tavrune::EndLabErosion()
{
    if (!labErosion)
        return;
    const std::unique_ptr<ErosionRun> run = std::move(labErosion);
    run->StopHere();
    lab.SetErosionProgress(std::nullopt);
    if (run->Steps() != scene.builtWith.erosion.iterations) {
        scene.builtWith.erosion.iterations = run->Steps();
        lab.TakeErosionSteps(run->Steps());
        lab.AddStatus("Erosion stopped after " + std::to_string(run->Steps()) + " steps; they are kept");
    }
    TakeErodedGround(*imageHeightMap, *run);
    LOG_INFO("Terrain eroded: " << run->Steps() << " steps; soil carried over the edge: " << run->LeftOverEdge()
                                << ". Height min: " << imageHeightMap->lowest << " max: " << imageHeightMap->highest);
    if (run->Steps() > 0)
        erosionMaps = std::make_shared<const ErosionMaps>(run->Maps());
    {
        const QuietProgress quiet(kQuietCastSeconds);
        terrain->CreatePatches(terrain->PatchesPerSide());
        terrain->CalculateBlendMap();
        terrain->CalculateLightMap();
    }
    SafeRelease(combinedTexture);
    imageHeightMap->CreateTexture(device, &combinedTexture);
    PaintGroundsFromTerrain(scene.builtWith);
}
