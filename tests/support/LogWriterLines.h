// The numbered lines log_writer writes, so the test that reads them back expects the same text.
#pragma once

#include <string>

// Lines of different lengths, each filled with one letter, so a torn line cannot pass.
inline std::string LogWriterMessage(const std::string& name, int index)
{
    return name + " " + std::to_string(index) + " " +
           std::string(150 + static_cast<std::size_t>(index % 50), static_cast<char>('a' + index % 26));
}
