// Runs the real demo binary in a scratch folder that holds links to the media and the effect,
// and reads back what it left: exit code, log lines, screenshot pixels.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows top to bottom

    // Channel values at a pixel; out-of-range reads give zeros.
    std::array<int, 3> At(int x, int y) const;
};

class DemoRun {
public:
    // A fresh scratch folder named after the running test.
    DemoRun();
    ~DemoRun();

    const std::string& Folder() const { return folder; }
    // The tavrune binary and the test helpers built beside it.
    static std::string BinaryDir();
    static std::string SourceDir();

    // Runs `command` with /bin/sh in the scratch folder, killed after `timeoutSeconds`.
    int Shell(const std::string& command, int timeoutSeconds = 240) const;
    // "<binary> <arguments>" in the scratch folder; returns the exit code.
    int Tavrune(const std::string& arguments, int timeoutSeconds = 240) const;

    std::vector<std::string> LogLines() const;
    // The message parts of the log lines (after "] : ").
    std::vector<std::string> LogMessages() const;
    Image ReadPng(const std::string& fileName) const;
    std::string ReadFile(const std::string& fileName) const;

private:
    std::string folder;
};
