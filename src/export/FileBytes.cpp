// Whole-file writes for the export: every failure, including one found only at close, is
// reported, so an export never claims a file the disk did not take.
#include "export/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteFileBytes(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}
