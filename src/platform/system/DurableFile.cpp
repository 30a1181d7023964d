// A full disk shows up at write(), at fsync() or only at close() (network and delayed-allocation
// file systems); each is checked, so success is only claimed for bytes the disk took.
#include "platform/system/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string Failure(const char* doing, const std::string& path, int code)
{
    return std::string("cannot ") + doing + " " + path + ": " + std::strerror(code);
}

bool WriteAll(int descriptor, const unsigned char* bytes, std::size_t size, int& code)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A short write of zero bytes says no more than that the disk is full.
            code = written == 0 ? ENOSPC : errno;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// `shownPath` is the name the user asked for, whatever name the bytes go to first.
bool WriteAndFlush(const std::string& path, const std::string& shownPath, const void* data, std::size_t size,
                   std::string& error)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = Failure("create", shownPath, errno);
        return false;
    }
    int code = 0;
    const char* doing = "write";
    bool ok = WriteAll(descriptor, static_cast<const unsigned char*>(data), size, code);
    if (ok && ::fsync(descriptor) != 0 && errno != EINVAL) {
        // EINVAL: a special file that cannot be synced, such as a terminal; nothing to wait for.
        code = errno;
        doing = "flush";
        ok = false;
    }
    if (::close(descriptor) != 0 && ok) {
        code = errno;
        doing = "close";
        ok = false;
    }
    if (!ok) {
        error = Failure(doing, shownPath, code);
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored))
            std::filesystem::remove(path, ignored);
    }
    return ok;
}

}  // namespace

bool WriteDurableFile(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    return WriteAndFlush(path, path, data, size, error);
}

std::string PartialNameOf(const std::string& path)
{
    const std::filesystem::path target(path);
    return (target.parent_path() /
            ("." + target.filename().string() + ".partial-" + std::to_string(::getpid())))
        .string();
}

bool ReplaceFileDurably(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    const std::string partial = PartialNameOf(path);
    if (!WriteAndFlush(partial, path, data, size, error))
        return false;
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = Failure("rename to", path, errno);
        std::remove(partial.c_str());
        return false;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    return SyncFolder(folder.empty() ? "." : folder, error);
}

bool SyncFolder(const std::string& folder, std::string& error)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        error = Failure("open the folder", folder, errno);
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const int code = errno;
    ::close(descriptor);
    if (!synced)
        error = Failure("flush the folder", folder, code);
    return synced;
}
