// Timer arithmetic in double seconds; the frame rate counts frames over windows of at least a second.
#include "platform/framework/FrameTimer.h"

// Leaves pauseCount alone, so a pause taken before the first frame still holds once the clock
// starts.
void FrameTimer::Start(Clock::time_point now)
{
    last = now;
    time = 0.0;
    elapsed = 0.0f;
    started = true;
}

void FrameTimer::Advance(Clock::time_point now, double* outTime, float* outElapsed)
{
    // A first call starts the clock at now, so the subtraction below gives zero and the first
    // frame lasts 0 seconds.
    if (!started)
        Start(now);
    if (pauseCount > 0) {
        elapsed = 0.0f;
    } else {
        const double seconds = std::chrono::duration<double>(now - last).count();
        elapsed = static_cast<float>(seconds > 0.0 ? seconds : 0.0);
        time += seconds > 0.0 ? seconds : 0.0;
    }
    last = now;
    if (outTime)
        *outTime = time;
    if (outElapsed)
        *outElapsed = elapsed;
}

void FrameTimer::Pause(bool pause, Clock::time_point now)
{
    if (pause) {
        ++pauseCount;
        return;
    }
    // A resume without a pause is ignored, which keeps the count from going negative and
    // swallowing a later pause.
    if (pauseCount == 0)
        return;
    if (--pauseCount == 0)
        last = now;  // The paused stretch must not count as one long frame.
}

void FpsCounter::FramePresented(double wallSeconds)
{
    ++frames;
    lastPresent = wallSeconds;
    const double span = wallSeconds - windowStart;
    if (span >= 1.0) {
        // Dividing by the real span keeps an overlong window honest: 90 frames over 1.5 seconds
        // give 60, not 90.
        fps = static_cast<float>(frames / span);
        frames = 0;
        windowStart = wallSeconds;
        windowClosed = true;
    }
}

float FpsCounter::Fps() const
{
    if (windowClosed)
        return fps;
    const double span = lastPresent - windowStart;
    return span > 0.0 ? static_cast<float>(frames / span) : 0.0f;
}
