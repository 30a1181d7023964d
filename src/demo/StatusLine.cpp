/*
 * Show stores a line and resets its deadline; OnFrame starts the clock on the first frame that
 * asks, then clears the text once both limits are spent.
 */
#include "demo/StatusLine.h"

void StatusLine::Show(const std::string& line, double shownSeconds, int frames)
{
    text = line;
    seconds = shownSeconds;
    framesLeft = frames;
    until = -1.0;
}

const std::string* StatusLine::OnFrame(double time)
{
    if (text.empty())
        return nullptr;
    if (until < 0.0)
        until = time + seconds;
    // At 5 frames a second, a line given 4 seconds and 60 frames stays up for 12 seconds.
    if (time >= until && framesLeft <= 0) {
        text.clear();
        return nullptr;
    }
    --framesLeft;
    return &text;
}
