// Stands in for a display's vertical blank where there is no display to wait for (the offscreen
// driver), so that a vsync'd present costs there what it costs on a 60 Hz screen. Knows nothing
// of GL: it only says how long a present made now would wait.
#pragma once

#include <chrono>

namespace gl {

class DisplayPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit DisplayPacer(Clock::time_point firstBlank = Clock::now(),
                          Clock::duration period = std::chrono::microseconds(16667))
        : firstBlank(firstBlank), period(period)
    {
    }

    // Time from `now` to the next vertical blank; a present made exactly on a blank waits a
    // whole period, as a display that has just shown a frame does.
    Clock::duration WaitBefore(Clock::time_point now) const
    {
        if (now < firstBlank)
            return firstBlank - now;
        return period - (now - firstBlank) % period;
    }

private:
    Clock::time_point firstBlank;
    Clock::duration period;
};

}  // namespace gl
