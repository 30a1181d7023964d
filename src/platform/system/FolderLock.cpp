// flock() locks belong to the open folder, not to its name: a rename keeps the lock, and the
// system drops it when the holder dies, SIGKILL included.
#include "platform/system/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

FolderLock::~FolderLock()
{
    Release();
}

FolderLock::FolderLock(FolderLock&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        Release();
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

bool FolderLock::TryLock(const std::string& folder)
{
    Release();
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0)
        return false;
    int locked;
    do {
        locked = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    struct stat status {};
    // A folder removed by the one who held it before us has no links left.
    if (locked != 0 || ::fstat(opened, &status) != 0 || status.st_nlink == 0) {
        ::close(opened);
        return false;
    }
    descriptor = opened;
    return true;
}

void FolderLock::Release()
{
    if (descriptor < 0)
        return;
    ::close(descriptor);
    descriptor = -1;
}
