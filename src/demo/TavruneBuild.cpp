// The builds a user starts (the space bar, the lab's rebuild and New seed). On the same grid they
// keep the hand work; a new map size drops it, once the editor has had its say about that.
#include "demo/Tavrune.h"
#include "diagnostics/QuietProgress.h"

namespace {

// A rebuild this short replaces the scene without a progress frame.
constexpr double kQuietRebuildSeconds = 0.25;

}  // namespace

bool Tavrune::BuildMayGoAhead()
{
    return session.KeepsHandWork() || editing.ConfirmDiscardForBuild();
}

void Tavrune::BuildNewWorld()
{
    if (BuildMayGoAhead())
        session.BuildCancellably(device, true);
}

void Tavrune::RebuildFromLab()
{
    if (!BuildMayGoAhead()) {
        lab.RestoreBuildSettings(session.record.builtWith);
        return;
    }
    const QuietProgress quiet(kQuietRebuildSeconds);
    session.BuildCancellably(device, false);
}
