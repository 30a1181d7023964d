// O_APPEND moves every write to the end of the file in the same step as the write itself, and
// a regular file takes a write of a few hundred bytes whole; together they keep lines apart.
// Emptying is decided under flock(): whoever gets the lock alone may empty the file, then keeps
// a shared lock like everyone else, so nobody can get it alone while another run is alive.
#include "platform/system/AppendOnlyFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// A process empties the file under the lock in a moment; one that holds it longer (a user's
// `flock`) is not waited for: the file is then shared without a lock.
constexpr int kSharedLockAttempts = 100;
constexpr auto kSharedLockPause = std::chrono::milliseconds(5);

bool Lock(int descriptor, int operation)
{
    int result;
    do {
        result = ::flock(descriptor, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

AppendOnlyFile::AppendOnlyFile(const std::string& path)
{
    // O_NONBLOCK: a named pipe with no reader fails at once instead of waiting for one.
    const int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (opened < 0) {
        // ENXIO: a named pipe nobody reads, or a device that is not there.
        problem = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return;
    }
    struct stat status {};
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "not a regular file";
        ::close(opened);
        return;
    }
    descriptor = opened;
    if (Lock(descriptor, LOCK_EX)) {
        keptEarlierLines = ::ftruncate(descriptor, 0) != 0;
        Lock(descriptor, LOCK_SH);
        return;
    }
    keptEarlierLines = true;
    for (int attempt = 0; attempt < kSharedLockAttempts && !Lock(descriptor, LOCK_SH); ++attempt)
        std::this_thread::sleep_for(kSharedLockPause);
}

AppendOnlyFile::~AppendOnlyFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

void AppendOnlyFile::Append(std::string_view bytes)
{
    if (descriptor < 0)
        return;
    // Only a full disk or a signal cuts a write short; the rest still goes at the end.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
