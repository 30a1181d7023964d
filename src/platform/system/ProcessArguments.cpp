// Splits /proc/self/cmdline (or any file in its format) into arguments after the first.
#include "platform/system/ProcessArguments.h"

#include <fstream>
#include <iterator>

std::vector<std::string> ReadProcessArguments(const char* path)
{
    std::vector<std::string> arguments;
    if (!path)
        return arguments;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return arguments;
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    bool first = true;
    while (start < content.size()) {
        std::size_t end = content.find('\0', start);
        if (end == std::string::npos)
            end = content.size();
        if (!first)
            arguments.emplace_back(content.substr(start, end - start));
        first = false;
        start = end + 1;
    }
    return arguments;
}
