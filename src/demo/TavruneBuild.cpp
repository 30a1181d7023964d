// The builds a user starts (the space bar, the lab's rebuild and New seed), once the editor has
// had its say about unsaved edits.
#include "demo/Tavrune.h"
#include "diagnostics/QuietProgress.h"

namespace {

// A rebuild this short replaces the scene without a progress frame.
constexpr double kQuietRebuildSeconds = 0.25;

}  // namespace

void Tavrune::BuildNewWorld()
{
    if (editing.ConfirmDiscardForBuild())
        session.BuildCancellably(device, true);
}

void Tavrune::RebuildFromLab()
{
    if (!editing.ConfirmDiscardForBuild()) {
        lab.RestoreBuildSettings(session.record.builtWith);
        return;
    }
    const QuietProgress quiet(kQuietRebuildSeconds);
    session.BuildCancellably(device, false);
}
