// One session of the real program in an X server, driven by tests/support/demo_session.sh.
#pragma once

#include <cstdlib>
#include <string>

#include "DemoRun.h"

// Runs one session; false when the machine cannot run X sessions at all.
inline bool CanRunX()
{
    return std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") == 0;
}

// -noreset: the server otherwise starts over whenever its last client leaves, as the demo's
// probe windows do while it starts, and a connection made meanwhile finds no display; the demo
// then runs offscreen and never shows a window.
inline int Session(const DemoRun& run, const std::string& options, const std::string& steps)
{
    const std::string command = "env -u SDL_VIDEODRIVER xvfb-run -a -s \"-screen 0 1024x768x24 -noreset\" /bin/bash \"" +
                                DemoRun::SourceDir() + "/tests/support/demo_session.sh\" \"" + DemoRun::BinaryDir() +
                                "/tavrune\" \"" + DemoRun::BinaryDir() + "/tests/send_close\" \"" + options + "\" " +
                                steps;
    if (run.Shell(command, 400) != 0)
        return -1;
    return std::atoi(run.ReadFile("exit.txt").c_str());
}
