// The sun's re-cast rule: every move on small maps, on release or rest on large ones.
#include "lab/SunRecastSchedule.h"

SunRecastSchedule::Action SunRecastSchedule::OnFrame(double time, bool moved, bool held, long long gridPoints)
{
    if (moved) {
        lastMove = time;
        stillFrames = 0;
        pending = gridPoints > kLiveCastGridPoints;
        if (!pending)
            return Action::Exact;
        if (!held) {
            pending = false;
            return Action::Exact;
        }
        return Action::Shading;
    }
    if (!pending)
        return Action::None;
    ++stillFrames;
    if (held && (time - lastMove < kRestSeconds || stillFrames < kRestFrames))
        return Action::None;
    pending = false;
    return Action::Exact;
}
