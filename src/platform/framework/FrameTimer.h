// The framework's global clock: seconds since the first frame, frozen while paused, and the
// frames-per-second figure refreshed about once a second.
#pragma once

#include <chrono>

class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;

    void Start(Clock::time_point now);
    // Advances to now and returns the frame's time and elapsed seconds (0 while paused).
    void Advance(Clock::time_point now, double* time, float* elapsed);
    // Pauses nest: each pause needs its own resume.
    void Pause(bool pause, Clock::time_point now);
    bool IsPaused() const { return pauseCount > 0; }
    double Time() const { return time; }
    float Elapsed() const { return elapsed; }

private:
    Clock::time_point last{};
    double time = 0.0;
    float elapsed = 0.0f;
    int pauseCount = 0;
    bool started = false;
};

// Frames per second over windows of at least a second, counted from the clock's start. Until
// the first window closes it reports the rate so far, so an early reading is not a false 0.
class FpsCounter {
public:
    // Call once per presented frame with the wall-clock seconds since start.
    void FramePresented(double wallSeconds);
    float Fps() const;
    void Reset() { *this = FpsCounter(); }

private:
    double windowStart = 0.0;
    double lastPresent = 0.0;
    int frames = 0;
    float fps = 0.0f;
    bool windowClosed = false;
};
