// Progress frames held back while a build is short: a scope in which ShowProgress draws nothing
// until the scope has lasted `graceSeconds`, and draws as usual from then on. A rebuild that
// ends within the grace replaces the scene without a white frame; a long one still shows its bar.
#pragma once

#include <chrono>

class QuietProgress {
public:
    explicit QuietProgress(double graceSeconds);
    ~QuietProgress();
    QuietProgress(const QuietProgress&) = delete;
    QuietProgress& operator=(const QuietProgress&) = delete;

    // For a scope that must never draw a progress frame, however long it lasts.
    static constexpr double kForever = 1e9;

private:
    std::chrono::steady_clock::time_point previousDeadline;
    bool previousActive;
};

// True inside a QuietProgress scope whose grace has not run out yet.
bool ProgressFramesHeld();
