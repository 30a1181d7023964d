// A test that runs in the source tree, so the program finds media/ and Terrain.fx as the demo
// does, with the log captured; the working folder and the log go back when it ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "diagnostics/Logger.h"

class SourceTreeRun {
public:
    SourceTreeRun() : previousFolder(std::filesystem::current_path())
    {
        if (const char* source = std::getenv("TAVRUNE_SOURCE_DIR")) {
            std::filesystem::current_path(source);
            inSourceTree = true;
        }
        previousLog = logging::RedirectForTesting(&log);
    }
    ~SourceTreeRun()
    {
        logging::RedirectForTesting(previousLog);
        std::filesystem::current_path(previousFolder);
    }
    SourceTreeRun(const SourceTreeRun&) = delete;
    SourceTreeRun& operator=(const SourceTreeRun&) = delete;

    bool InSourceTree() const { return inSourceTree; }
    // How many log lines hold `message`.
    int Count(const std::string& message) const
    {
        int count = 0;
        std::istringstream lines(log.str());
        for (std::string line; std::getline(lines, line);)
            count += line.find(message) != std::string::npos;
        return count;
    }

private:
    std::filesystem::path previousFolder;
    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    bool inSourceTree = false;
};
