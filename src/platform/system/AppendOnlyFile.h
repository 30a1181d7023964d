// A file that several processes may write at once: emptied when opened, then every piece is
// added at its end by one write, so no process's line lands inside or on top of another's.
// A file that cannot be opened swallows every piece.
#pragma once

#include <string>
#include <string_view>

class AppendOnlyFile {
public:
    // Creates the file or empties the one there.
    explicit AppendOnlyFile(const std::string& path);
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    // Adds `bytes` at the end of the file as it is now, whoever wrote last.
    void Append(std::string_view bytes);

private:
    int descriptor = -1;
};
