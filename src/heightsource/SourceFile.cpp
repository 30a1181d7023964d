/*
 * Screens a path for emptiness and length before handing the read, with the caller's byte limit,
 * to ReadRegularFile; the two probes ask stat what a path names and answer false when it fails.
 */
#include "heightsource/SourceFile.h"

#include <sys/stat.h>

#include "platform/system/InputFile.h"

bool ReadSourceFile(const std::string& path, std::size_t maxBytes, std::vector<unsigned char>& bytes,
                    std::string& reason)
{
    if (path.empty()) {
        reason = "no file named";
        return false;
    }
    if (path.size() > kMaxPathLength) {
        reason = "the path is too long (" + std::to_string(path.size()) + " characters)";
        return false;
    }
    return ReadRegularFile(path, maxBytes, bytes, reason);
}

bool SourceFileExists(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts as one.
    struct stat status {};
    return path.size() <= kMaxPathLength && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return path.size() <= kMaxPathLength && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // An empty result makes ReadR32 look for terrain.json in the working directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
