/*
 * Carves the shown scene's ground in small batches of erosion steps, with the unfinished state
 * held in one ErosionRun. Start copies nothing into the scene; Advance writes the heights back and
 * recuts the patches after each unfinished batch. End takes the run away, writes the last heights
 * and makes the blend map, light map and combined picture, which Advance leaves stale for speed.
 * Start must have succeeded before Advance is called, while End can be called at any time.
 */
#include "scene/ErosionInFrames.h"

#include <new>

#include "diagnostics/Logger.h"
#include "diagnostics/QuietProgress.h"
#include "erosion/HeightMapErosion.h"
#include "threads/ThreadPool.h"

namespace {

// The exact light map cast at the end draws no progress frame unless it lasts longer than this.
constexpr double kQuietCastSeconds = 0.25;

}  // namespace

bool ErosionInFrames::Start(const Scene& scene, const ErosionSettings& settings)
{
    const HeightMap& heights = *scene.imageHeightMap;
    try {
        // The new run is fully constructed before it is assigned, so when memory runs out `run`
        // keeps what it held before.
        run = std::make_unique<ErosionRun>(heights.heights, heights.width, heights.height, settings);
    } catch (const std::bad_alloc&) {
        LOG_ERROR("Not enough memory to erode the terrain; it is left as it was.");
        return false;
    }
    return true;
}

bool ErosionInFrames::Advance(Scene& scene)
{
    run->Advance(kErosionStepsPerUpdate, SharedThreadPool());
    // The last batch is not copied to the scene here; End does that, so a false result must be
    // followed by End.
    if (run->Finished())
        return false;
    CopyErodedGround(*scene.imageHeightMap, *run);
    const QuietProgress quiet(QuietProgress::kForever);
    scene.terrain->CreatePatches(scene.terrain->PatchesPerSide());
    return true;
}

std::optional<int> ErosionInFrames::End(IDirect3DDevice9* device, Scene& scene)
{
    if (!run)
        return std::nullopt;
    // Taking the run out first makes Running() false at once and frees its memory when End
    // returns.
    const std::unique_ptr<ErosionRun> ended = std::move(run);
    ended->StopHere();
    HeightMap& heights = *scene.imageHeightMap;
    CopyErodedGround(heights, *ended);
    LOG_INFO("Terrain eroded: " << ended->Steps() << " steps; soil carried over the edge: " << ended->LeftOverEdge()
                                << ". Height min: " << heights.lowest << " max: " << heights.highest);
    // With no step done there are no new maps to keep, and the scene's earlier ones stay.
    if (ended->Steps() > 0)
        scene.erosionMaps = std::make_shared<const ErosionMaps>(ended->Maps());
    {
        const QuietProgress quiet(kQuietCastSeconds);
        scene.terrain->CreatePatches(scene.terrain->PatchesPerSide());
        scene.terrain->CalculateBlendMap();
        scene.terrain->CalculateLightMap();
    }
    scene.RefreshCombinedTexture(device);
    return ended->Steps();
}
