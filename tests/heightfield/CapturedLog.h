// Captures the log lines written while it lives, and takes the message out of a HeightMap line,
// for the height-map tests.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

#include "diagnostics/Logger.h"

class CapturedLog {
public:
    CapturedLog() : previous(logging::RedirectForTesting(&lines)) {}
    ~CapturedLog() { logging::RedirectForTesting(previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string Text() const { return lines.str(); }

private:
    std::ostringstream lines;
    std::ostream* previous;
};

// The message after ".\HeightMap [<line>] : ", or the whole text when it has another shape.
inline std::string HeightMapMessage(const std::string& line)
{
    const auto close = line.find("] : ");
    if (line.rfind(".\\HeightMap [", 0) != 0 || close == std::string::npos)
        return line;
    return line.substr(close + 4);
}
