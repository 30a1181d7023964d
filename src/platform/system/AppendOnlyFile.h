// A file that several processes may write at once: every piece is added at its end by one
// write, so no process's line lands inside or on top of another's. Each open holds a shared
// advisory lock for as long as it lives; the file is emptied on opening only when no other
// running process holds it, so a second run in the same folder adds to the first one's file
// instead of wiping it. Anything but a regular file (a named pipe, a device) is not used, and a
// file that cannot be used swallows every piece.
#pragma once

#include <string>
#include <string_view>

class AppendOnlyFile {
public:
    // Creates the file, or empties the one there unless another process has it open here.
    explicit AppendOnlyFile(const std::string& path);
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    // Why the file is not used, for a file that is not open.
    const std::string& Problem() const { return problem; }
    // Whether opening kept what the file held: another process had it open, or emptying failed.
    bool KeptEarlierLines() const { return keptEarlierLines; }
    // Adds `bytes` at the end of the file as it is now, whoever wrote last.
    void Append(std::string_view bytes);

private:
    int descriptor = -1;
    bool keptEarlierLines = false;
    std::string problem;
};
