// Whether the user asked the program to end while a long step runs (a scene build): the step's
// loops ask between their parts and stop early, and the frame loop then ends the program within
// a second or two instead of after the whole build.
#pragma once

#include <functional>

// On any thread.
bool QuitRequested();
// Replaces the question for tests; null restores the window's.
void SetQuitRequestForTesting(std::function<bool()> asked);
