// One line of news in the HUD (an export's result, a screenshot's file), shown from the next
// frame on until it has been up for both its seconds and its frames: at a few frames a second a
// line that stays only two seconds can come and go in a handful of frames and be missed.
#pragma once

#include <string>

class StatusLine {
public:
    void Show(const std::string& line, double seconds, int frames);
    // The line to draw in the frame at `time`, or null once it has been up long enough.
    const std::string* OnFrame(double time);

private:
    std::string text;
    double seconds = 0.0;
    int framesLeft = 0;
    double until = -1.0;  // negative: set by the first frame that shows the line
};
