// Splits /proc/self/cmdline (or any file in its format) into arguments after the first.
#include "platform/system/ProcessArguments.h"

#include <fstream>
#include <iterator>

namespace {

// Reads a NUL-separated file into entries, which the two public functions share: one drops the
// first entry, the other keeps only that. Empty arguments are preserved, while the closing NUL
// adds no entry.
std::vector<std::string> ReadEntries(const char* path)
{
    std::vector<std::string> entries;
    if (!path)
        return entries;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return entries;
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\0', start);
        if (end == std::string::npos)
            end = content.size();
        entries.emplace_back(content.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

}  // namespace

std::vector<std::string> ReadProcessArguments(const char* path)
{
    std::vector<std::string> entries = ReadEntries(path);
    if (!entries.empty())
        entries.erase(entries.begin());
    return entries;
}

std::string ReadProgramName(const char* path)
{
    const std::vector<std::string> entries = ReadEntries(path);
    if (entries.empty())
        return "";
    const std::string& program = entries.front();
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept; "/usr/bin/game" gives
    // "game".
    return program.substr(program.find_last_of('/') + 1);
}
