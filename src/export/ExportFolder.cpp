// Export folders written aside and renamed into place.
#include "export/ExportFolder.h"

#include <system_error>
#include <vector>

#include "export/ExportNames.h"
#include "platform/system/DurableFile.h"

namespace {

constexpr const char* kTemporarySuffix = ".partial";
// A folder removed by a sweep between its creation and its lock is made again under a free name.
constexpr int kCreateAttempts = 3;

// Given to FirstFreePath so that a name whose temporary folder exists counts as taken, although
// its final folder is not there yet.
bool TemporaryTaken(const std::filesystem::path& finalPath)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(TemporaryPathFor(finalPath), error));
}

// Matches names such as ".terrain.partial", with at least one character between the dot and the
// suffix. The entry's own type is asked, so a symbolic link to a folder does not match and is not
// swept.
bool LooksTemporary(const std::filesystem::directory_entry& entry)
{
    const std::string name = entry.path().filename().string();
    const std::string suffix = kTemporarySuffix;
    std::error_code error;
    return name.size() > suffix.size() + 1 && name[0] == '.' &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           entry.symlink_status(error).type() == std::filesystem::file_type::directory;
}

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& finalPath)
{
    // The temporary folder sits in the same parent as the final one, so Commit's rename stays
    // within one directory.
    return finalPath.parent_path() / ("." + finalPath.filename().string() + kTemporarySuffix);
}

int RemoveAbandonedTemporaryFolders(const std::filesystem::path& parent)
{
    std::error_code error;
    // The folders are gathered first and removed afterwards, as removing entries during the walk
    // could disturb the iterator. A parent that cannot be read ends the walk.
    std::vector<std::filesystem::path> abandoned;
    for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end; it.increment(error))
        if (LooksTemporary(*it))
            abandoned.push_back(it->path());
    int removed = 0;
    for (const std::filesystem::path& folder : abandoned) {
        FolderLock probe;
        // Held: an export is writing it now.
        if (!probe.TryLock(folder.string()))
            continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(folder, ignored) > 0)
            ++removed;
    }
    return removed;
}

ExportFolder::~ExportFolder()
{
    Abandon();
}

bool ExportFolder::Create(const std::filesystem::path& parent, const std::string& stem, std::string& error)
{
    // An object used again first drops the folder of its earlier export if that was not committed.
    Abandon();
    std::error_code code;
    std::filesystem::create_directories(parent, code);
    if (code) {
        error = "cannot create the folder " + parent.string() + ": " + code.message();
        return false;
    }
    RemoveAbandonedTemporaryFolders(parent);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        finalPath = FirstFreePath(parent, stem, "", TemporaryTaken);
        const std::filesystem::path temporary = TemporaryPathFor(finalPath);
        // create_directory returns false without an error when the folder already exists. Another
        // export made it since the name was chosen, and writing into it would mix the two.
        if (!std::filesystem::create_directory(temporary, code) || code) {
            error = "cannot create the folder " + temporary.string() + ": " +
                    (code ? code.message() : std::string("it exists already"));
            return false;
        }
        // temporaryPath is set only once the lock is held, so Abandon never removes a folder this
        // object does not hold. Without the lock, the next turn looks for a free name again.
        if (lock.TryLock(temporary.string())) {
            temporaryPath = temporary;
            // Cleared for an object that committed before; left true, it would make Abandon keep
            // the new folder.
            committed = false;
            return true;
        }
    }
    error = "cannot lock a folder under " + parent.string() + ": other exports keep removing it";
    return false;
}

std::string ExportFolder::PathOf(const std::string& name) const
{
    // Holds only between a successful Create and the Commit or Abandon that ends it: afterwards
    // temporaryPath is empty and the result would be the bare name, relative to the working
    // directory.
    return (temporaryPath / name).string();
}

// A failure up to the rename leaves temporaryPath and the lock as they were, so Abandon or the
// destructor can still remove the folder.
bool ExportFolder::Commit(std::string& error)
{
    std::error_code code;
    // rename() would replace an empty folder that appeared under the final name meanwhile.
    if (std::filesystem::exists(std::filesystem::symlink_status(finalPath, code))) {
        error = "cannot rename the export to " + finalPath.string() + ": the name was taken meanwhile";
        return false;
    }
    std::filesystem::rename(temporaryPath, finalPath, code);
    if (code) {
        error = "cannot rename the export to " + finalPath.string() + ": " + code.message();
        return false;
    }
    // From here the folder is the user's: with the path cleared and `committed` set, Abandon
    // leaves it alone, even when the sync below fails and Commit returns false.
    temporaryPath.clear();
    lock.Release();
    committed = true;
    return SyncFolder(finalPath.parent_path().string(), error);
}

bool ExportFolder::Sync(std::string& error) const
{
    return SyncFolder(temporaryPath.string(), error);
}

void ExportFolder::Abandon()
{
    if (committed || temporaryPath.empty())
        return;
    std::error_code ignored;
    // The folder is removed while the lock is still held, so another export's sweep does not take
    // it at the same time.
    std::filesystem::remove_all(temporaryPath, ignored);
    temporaryPath.clear();
    lock.Release();
}
