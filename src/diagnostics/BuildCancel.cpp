/*
 * Keeps one process-wide cancel flag that CancelBuild sets only while a CancellableBuild exists; a
 * depth count clears it when the outermost scope opens and closes, so no request outlives its
 * build.
 */
#include "diagnostics/BuildCancel.h"

namespace {

int cancellableDepth = 0;
bool cancelRequested = false;

}  // namespace

CancellableBuild::CancellableBuild()
{
    if (cancellableDepth++ == 0)
        cancelRequested = false;
}

CancellableBuild::~CancellableBuild()
{
    if (--cancellableDepth == 0)
        cancelRequested = false;
}

bool CancellableBuild::Cancelled() const
{
    return cancelRequested;
}

bool BuildCancellable()
{
    return cancellableDepth > 0;
}

bool BuildCancelled()
{
    return cancellableDepth > 0 && cancelRequested;
}

void CancelBuild()
{
    if (cancellableDepth > 0)
        cancelRequested = true;
}
