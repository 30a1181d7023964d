// One deadline for the whole process (builds run on the window's thread); nested scopes put the
// outer deadline back when they end.
#include "diagnostics/QuietProgress.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point quietUntil;
bool quietActive = false;

}  // namespace

QuietProgress::QuietProgress(double graceSeconds) : previousDeadline(quietUntil), previousActive(quietActive)
{
    quietUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(graceSeconds));
    quietActive = true;
}

QuietProgress::~QuietProgress()
{
    quietUntil = previousDeadline;
    quietActive = previousActive;
}

bool ProgressFramesHeld()
{
    return quietActive && Clock::now() < quietUntil;
}
