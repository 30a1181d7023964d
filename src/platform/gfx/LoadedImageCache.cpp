// The loaded-image cache: a short list searched linearly (a scene loads a dozen files), with a
// byte budget so that a session loading many different images does not keep them all.
#include "platform/gfx/LoadedImageCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace {

// Counts pixel data only, as BytesOf measures it; a single image above this is never stored.
constexpr std::size_t kBudgetBytes = 64u * 1024 * 1024;

// Path and settings together form the key, with at most one entry per pair. The identity tells
// whether the file is still the one that was loaded.
struct Entry {
    std::string path;
    FileIdentity identity;
    ImageLoadSettings settings;
    std::shared_ptr<const LoadedImage> image;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
};

// The mutex guards both the list and the clock, which is a use counter and not a time.
struct Cache {
    std::mutex mutex;
    std::vector<Entry> entries;
    std::uint64_t clock = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// A null level counts as zero bytes.
std::size_t BytesOf(const LoadedImage& image)
{
    std::size_t bytes = 0;
    for (const LevelBits& level : image.levels)
        bytes += level ? level->size() : 0;
    return bytes;
}

// 2 s and 5 ns become 2000000005.
std::int64_t Nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}

}  // namespace

// Fails for a null path, a failed stat or anything but a regular file, leaving identity untouched.
// Symbolic links are followed, so the identity is the target's.
bool ReadFileIdentity(const char* path, FileIdentity& identity)
{
    struct stat status {};
    if (!path || stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modifiedNanoseconds = Nanoseconds(status.st_mtim);
    identity.changedNanoseconds = Nanoseconds(status.st_ctim);
    return true;
}

std::shared_ptr<const LoadedImage> FindLoadedImage(const char* path, const FileIdentity& identity,
                                                   const ImageLoadSettings& settings)
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (Entry& entry : cache.entries) {
        // A file changed on disk fails the identity comparison and counts as a miss; its old entry
        // stays until it is replaced or evicted.
        if (entry.path == path && entry.settings == settings && entry.identity == identity) {
            entry.lastUse = ++cache.clock;
            return entry.image;
        }
    }
    return nullptr;
}

void RememberLoadedImage(const char* path, const FileIdentity& identity, const ImageLoadSettings& settings,
                         LoadedImage image)
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Runs before the size check, so an outdated entry goes even when its replacement is too big
    // to keep.
    std::erase_if(cache.entries,
                  [&](const Entry& entry) { return entry.path == path && entry.settings == settings; });
    const std::size_t bytes = BytesOf(image);
    if (bytes > kBudgetBytes)
        return;
    cache.entries.push_back(
        {path, identity, settings, std::make_shared<const LoadedImage>(std::move(image)), bytes, ++cache.clock});
    std::size_t total = 0;
    for (const Entry& entry : cache.entries)
        total += entry.bytes;
    // Evicts the least recently used first: 40, 20 and a new 30 MiB make 90, and dropping the 40
    // leaves 50. The new entry has the highest lastUse and fits the budget alone, so it survives.
    // Callers still holding an evicted image keep it alive through their shared_ptr.
    while (total > kBudgetBytes) {
        const auto oldest = std::min_element(cache.entries.begin(), cache.entries.end(),
                                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        total -= oldest->bytes;
        cache.entries.erase(oldest);
    }
}
