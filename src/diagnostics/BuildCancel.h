// A build the user may stop. Inside a CancellableBuild scope every progress frame offers Escape
// and takes the Escape presses waiting in the window's queue (so they do not also close the
// window afterwards); once one came, BuildCancelled() is true and the build's steps stop at
// their next check. Builds run on the window's thread, so one scope is active at a time.
#pragma once

class CancellableBuild {
public:
    CancellableBuild();
    ~CancellableBuild();
    CancellableBuild(const CancellableBuild&) = delete;
    CancellableBuild& operator=(const CancellableBuild&) = delete;

    bool Cancelled() const;
};

// Whether a cancellable build is running (progress frames then say how to cancel).
bool BuildCancellable();
// Whether the running build was asked to stop.
bool BuildCancelled();
// Asks the running cancellable build to stop; nothing outside one.
void CancelBuild();
