// The builds a user starts (the space bar, the lab's rebuild and New seed): made beside the
// scene they replace, so that Escape during their progress frames goes back to that scene,
// settings included, with nothing lost. A device reset's build is not one of them: the device's
// resources are gone by then, and it builds the same world again anyway.
#include "demo/Tavrune.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/QuietProgress.h"

namespace {

// A rebuild this short replaces the scene without a progress frame.
constexpr double kQuietRebuildSeconds = 0.25;

}  // namespace

void Tavrune::BuildNewWorld()
{
    if (!editing.ConfirmDiscardForBuild())
        return;
    BuildCancellably(true);
}

void Tavrune::RebuildFromLab()
{
    if (!editing.ConfirmDiscardForBuild()) {
        lab.RestoreBuildSettings(record.builtWith);
        return;
    }
    const QuietProgress quiet(kQuietRebuildSeconds);
    BuildCancellably(false);
}

bool Tavrune::BuildCancellably(bool newNoise)
{
    // An erosion still running ends first, keeping what it did: the scene set aside is then a
    // finished one, which a cancelled build can go back to.
    EndLabErosion();
    const bool erosionInFrames = lab.IsOpen();
    const CancellableBuild build;
    // Released once the new scene is shown, after its own log lines, as a rebuild always was.
    Scene kept = std::move(scene);
    const SceneRecord recordBefore = record;
    editing.Editor().SetAside();
    if (newNoise)
        record.ForgetWorld();
    if (std::optional<Scene> built = BuildScene(erosionInFrames)) {
        ShowScene(std::move(*built), erosionInFrames);
        editing.Editor().DropAside();
        return true;
    }
    scene = std::move(kept);
    record = recordBefore;
    lab.SetErosionProgress(std::nullopt);
    editing.Editor().RestoreAside(scene.terrain.get(), scene.imageHeightMap.get());
    lab.RestoreBuildSettings(record.builtWith);
    LOG_INFO("Build cancelled; the terrain before it is kept");
    ShowStatus("Build cancelled");
    return false;
}
